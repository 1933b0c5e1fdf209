// quarn-level render: draws a level's background, foreground and snapshot from its level.xml.
#include "commands.hpp"
#include "levelFiles.hpp"

#include <iostream>
#include <stdexcept>

int renderCommand(const arguments& args) {
    if (args.empty()) {
        std::cerr << "usage: quarn-level render DIR...\n";
        return 2;
    }
    int status = 0;
    for (const std::string& dir : args) {
        try {
            writeLevelPictures(loadScene(dir), dir);
        } catch (const std::exception& e) {
            std::cerr << dir << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}
