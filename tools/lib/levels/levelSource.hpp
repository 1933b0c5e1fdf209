// Level sources: the text a level is made from (one file a level, under data/source), read into
// a plain value. From it come the level.xml the game reads, the tools' cell boards and the tests'
// boards. The format is described in data/source/README.md.
#pragma once

#include "cellBoard.hpp"
#include "niveau.hpp"

#include <string>

// How the level is drawn, which the game never reads: only the pictures carry it.
struct levelLooks {
    std::string theme;   // the art's palette and material; empty: the art's default
    char key = 0;        // the block the level is about, drawn in the theme's key colour; 0: none
    std::string caption; // a line of teaching drawn into the board; empty: none
    std::string emblem;  // the sign on the pack's cover, read from a pack's first level
};

struct levelSource {
    std::string win = "NONE"; // effect words of the level format
    std::string escape = "NONE";
    int cell = defaultCellSide; // side of the square cells, in pixels
    levelLooks looks;
    // What the generator proved of the position it wrote, "N steps" or "N drags"; empty for a
    // level drawn by hand.
    std::string hardest;
    // The walls first (all '#' cells, one fixed piece, when there are any), then the blocks in
    // the order of their letters, the key block last so that the game draws it over the others.
    cellBoard board;
    std::string letters; // the letter of each piece, '#' for the walls
};

// Reads the text of a level source. Throws std::runtime_error "FILE:LINE: message", `file`
// being the name to report.
levelSource parseLevelSource(const std::string& text, const std::string& file);

// Reads a level source file; a file that cannot be read is reported as "FILE: message".
levelSource readLevelSource(const std::string& path);

// The text of a level source that parseLevelSource reads back as `level`: the header keys that
// differ from their defaults, the board map with the targets on the floor, and a goal map when
// a target lies under a block or a wall. Throws std::runtime_error when two targets or two
// blocks share a cell.
std::string levelSourceText(const levelSource& level);

// The level's level.xml: its board, pictures named background.png and foreground.png, its
// effects, the walls as a fixed block (empty without walls), then every block with its rules
// and the target cells of each square.
std::string levelXml(const levelSource& level);
