// quarn-level cover: draws a pack's cover.png from the first level the browser lists.
#include "levelFiles.hpp"
#include "toolCommands.hpp"

int coverCommand(const arguments& args) {
    return forEachDirectory(args, "cover PACKDIR...", [](const std::string& dir) {
        writeCover(loadScene(firstLevelOf(dir)), dir);
    });
}
