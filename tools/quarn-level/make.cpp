// quarn-level make: writes a level's level.xml and pictures from its level source.
#include "levelFiles.hpp"
#include "levelSource.hpp"
#include "toolCommands.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

int makeCommand(const arguments& args) {
    if (args.size() != 2) {
        std::cerr << "usage: quarn-level make SOURCE OUTDIR\n";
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
        // The pictures are drawn from the level as the game reads it.
        writeLevelPictures(loadScene(dir), dir);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
