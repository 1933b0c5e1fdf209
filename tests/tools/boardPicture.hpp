// Boards for the tests drawn as the maps of a level source, read by the level source parser.
#pragma once

#include "levelSource.hpp"

#include <string>
#include <vector>

// `rows` is the board map ('#' wall, '.' floor, a letter a block, its lower-case letter a target),
// `goal` the optional goal map of the same size, `header` the source's header lines, such as
// "vertical: V\nsolidity: A=1 B=1".
inline cellBoard boardPicture(const std::vector<std::string>& rows,
                              const std::vector<std::string>& goal = {},
                              const std::string& header = "") {
    std::string text = header + "\nboard:\n";
    for (const std::string& row : rows)
        text += row + "\n";
    if (!goal.empty())
        text += "goal:\n";
    for (const std::string& row : goal)
        text += row + "\n";
    return parseLevelSource(text, "board").board;
}

// The 4 x 5 puzzle: a 2 x 2 square, four 1 x 2 upright pieces, one 2 x 1 lying piece and four
// single squares; the square must come down from the top centre to the bottom centre.
inline cellBoard fourByFive() {
    return boardPicture({"ABBC", //
                         "ABBC", //
                         "DEEF", //
                         "DGHF", //
                         "I..J"},
                        {"....", //
                         "....", //
                         "....", //
                         ".bb.", //
                         ".bb."});
}
