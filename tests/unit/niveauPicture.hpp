// Small boards written as text pictures, and scripted frames of input, for the board's tests.
#pragma once

#include "niveau.hpp"

#include <iosfwd>
#include <string>
#include <vector>

// A board drawn one character a cell (cells of 32 pixels unless told otherwise): '.' empty, '#'
// wall (all of them one fixed block), an upper-case letter a movable block (one letter, one block),
// its lower-case letter a target cell of that block (the k-th target in reading order goes to the
// k-th square). The legend gives letters a rule: "B:h C:v D:f E:s1" (horizontal only, vertical
// only, fixed, solidity 1). The walls come first in the list, then the letters in alphabetical
// order.
struct board {
    explicit board(const std::vector<std::string>& rows, const std::string& legend = "",
                   int cell = 32);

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
