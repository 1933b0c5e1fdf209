// A level as the art draws it: its cells' size, its blocks with their colours, and its looks.
// Every painter takes it; it is drawn, never played.
#pragma once

#include "block.hpp"
#include "canvas.hpp"
#include "carre.hpp"

#include <string>
#include <vector>

// A block as it is drawn: its cells at the start, and the target cells of each square.
struct sceneBlock {
    std::vector<position> cells;
    std::vector<std::vector<position>> targets; // one list per square, in square order
    bool movable = true;
    int direction = anyDirection; // as block::direction
    int solidity = 0;             // non-zero: passes through blocks of the same value
    bool key = false;             // the block the level is about
    rgb colour{};
};

struct levelScene {
    int sizex = 32; // a cell's width in pixels, as niveau::sizex
    int sizey = 32;
    int casex = 10; // cells across, as niveau::casex
    int casey = 10;
    std::vector<sceneBlock> blocks; // in the level's block order
    std::string theme;              // empty: the default look
    std::string caption;            // a line drawn into the board
    std::string emblem;             // the sign of the pack's cover

    int width() const { return sizex * casex; }
    int height() const { return sizey * casey; }
};
