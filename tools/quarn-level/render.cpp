// quarn-level render: draws a level's background, foreground and snapshot from its level.xml.
#include "levelFiles.hpp"
#include "toolCommands.hpp"

int renderCommand(const arguments& args) {
    return forEachDirectory(args, "render DIR...", [](const std::string& dir) {
        writeLevelPictures(loadScene(dir), dir);
    });
}
