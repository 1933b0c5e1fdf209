// quarn-level cover: draws a pack's cover.png from the first level the browser lists.
#include "commands.hpp"
#include "levelFiles.hpp"

#include <iostream>
#include <stdexcept>

int coverCommand(const arguments& args) {
    if (args.empty()) {
        std::cerr << "usage: quarn-level cover PACKDIR...\n";
        return 2;
    }
    int status = 0;
    for (const std::string& dir : args) {
        try {
            writeCover(loadScene(firstLevelOf(dir)), dir);
        } catch (const std::exception& e) {
            std::cerr << dir << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}
