// quarn-level make: writes a level's level.xml and pictures from its level source, and with
// --cover its pack's cover, which shows the pack's first level.
#include "levelFiles.hpp"
#include "levelSource.hpp"
#include "toolCommands.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

int makeCommand(const arguments& args) {
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--cover")) {
        std::cerr << "usage: quarn-level make SOURCE OUTDIR [--cover PACKDIR]\n";
        return 2;
    }
    const std::string& source = args[0];
    const std::string& dir = args[1];
    try {
        const levelSource level = readLevelSource(source);
        std::error_code failure;
        std::filesystem::create_directories(dir, failure);
        std::ofstream out(dir + "/level.xml", std::ios::binary);
        out << levelXml(level);
        out.close();
        if (failure || !out)
            throw std::runtime_error(dir + "/level.xml: cannot be written");
        // The pictures are drawn from the level as the game reads it, in the source's looks;
        // what the art refuses names the source, where the looks are written.
        const levelScene scene = [&] {
            try {
                return loadScene(dir, level.looks);
            } catch (const std::exception& e) {
                throw std::runtime_error(source + ": " + e.what());
            }
        }();
        writeLevelPictures(scene, dir);
        if (args.size() == 4)
            writeCover(scene, args[3]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
