// Large generated levels for the benchmarks: directories made once each and removed at exit.
#pragma once

#include "scratchDir.hpp"

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// The 10 MB description: 57,000 squares, under the most a level may hold, with four targets each.
const int tenMegabytes = 57000;

// Level directories with `squares` squares in blocks of five, made once each and removed at
// exit: up to 16,000 squares on 128 x 128 cells of 16 pixels, with or without a 2048 x 2048
// foreground; more on 512 cells across (the widest board a level may have), without one.
class generatedLevels {
public:
    generatedLevels() {
        sf::Image front;
        front.create(2048, 2048);
        for (unsigned y = 0; y < 2048; y++) {
            for (unsigned x = 0; x < 2048; x++) {
                bool edge = x % 16 == 0 || y % 16 == 0;
                front.setPixel(x, y,
                               edge ? sf::Color(20, 20, 20)
                                    : sf::Color(static_cast<sf::Uint8>(x / 8),
                                                static_cast<sf::Uint8>(y / 8),
                                                static_cast<sf::Uint8>((x ^ y) & 0xff)));
            }
        }
        front.saveToFile(root / "front.png");
    }

    const std::string& level(int squares, bool withForeground) {
        std::string name = "level" + std::to_string(squares) + (withForeground ? "front" : "");
        auto found = levels.find(name);
        if (found != levels.end())
            return found->second;
        std::string dir = root / name;
        std::filesystem::create_directory(dir);
        const int columns = squares > 16000 ? 512 : 128;
        const int blocksPerRow = columns / 5;
        const int rows = std::max(128, (squares / 5 + blocksPerRow - 1) / blocksPerRow);
        const int targets = squares == tenMegabytes ? 4 : 1;
        std::ofstream xml(dir + "/level.xml");
        xml << "<plateau sizex=\"16\" sizey=\"16\" casex=\"" << columns << "\" casey=\"" << rows
            << "\"/>\n";
        if (withForeground) {
            std::filesystem::copy_file(root / "front.png", dir + "/front.png");
            xml << "<foreground src=\"front.png\"/>\n";
        }
        for (int i = 0; i < squares / 5; i++) {
            int column = (i % blocksPerRow) * 5, row = i / blocksPerRow;
            xml << "<block type=\"movable\">\n";
            for (int k = 0; k < 5; k++) {
                xml << "\t<carre x=\"" << column + k << "\" y=\"" << row << "\">";
                for (int t = 0; t < targets; t++)
                    xml << "<possibleEndPosition x=\"" << column + k << "\" y=\""
                        << rows - 1 - row - t << "\"/>";
                xml << "</carre>\n";
            }
            xml << "</block>\n";
        }
        return levels[name] = dir;
    }

private:
    scratchDir root;
    std::map<std::string, std::string> levels;
};

inline generatedLevels& generated() {
    static generatedLevels levels;
    return levels;
}
