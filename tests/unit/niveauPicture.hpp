// Small boards written as text pictures, and scripted frames of input, for the board's tests.
#pragma once

#include "niveau.hpp"

#include <iosfwd>
#include <string>
#include <vector>

// A board drawn as the map of a level source, one character a cell: '.' floor, '#' wall (all of
// them one fixed block), an upper-case letter a block, its lower-case letter a target cell of it.
// `header` holds the source's header lines, such as "fixed: D\nsolidity: E=1" or "cell: 6"
// (cells are 32 pixels unless it says otherwise). The walls come first in the list, then the
// letters in alphabetical order.
struct board {
    explicit board(const std::vector<std::string>& rows, const std::string& header = "");

    block& operator[](char name);
    // The blocks as a picture in the same letters, rows joined by line feeds.
    std::string picture();

    niveau level;
    std::string names; // one character a block, in list order
};

// The blocks of a level as a picture: names[i] for the i-th block ('#' for fixed blocks and
// 'A', 'B'... for movable ones when no names are given), '*' where blocks share a cell, '?' for
// a square off the grid. Squares off the board are left out.
std::string picture(niveau& level, std::string names = "");

std::string joined(const std::vector<std::string>& rows);

// One frame of input with the pointer in board pixels.
struct frame {
    int x, y;
    bool down;
    bool leave = false;
};

// Plays the frames on a window of the board's own size; returns how many of them solved it.
int playFrames(niveau& level, const std::vector<frame>& frames, std::ostream& cellReport);
