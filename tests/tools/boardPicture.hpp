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

// A 40 x 40 open board with 26 blocks: a 2 x 2 one that must reach the corner, eight
// standing, eight lying, nine single squares. Its placements are far too many to list.
inline cellBoard openForty() {
    std::vector<std::string> rows(40, std::string(40, '.')), goal = rows;
    rows[0].replace(0, 2, "AA");
    rows[1].replace(0, 2, "AA");
    for (int b = 0; b < 8; ++b) {
        rows[0][3 + 2 * b] = rows[1][3 + 2 * b] = static_cast<char>('B' + b);
        rows[3].replace(3 * b, 2, 2, static_cast<char>('J' + b));
    }
    for (int b = 0; b < 9; ++b)
        rows[5][2 * b] = static_cast<char>('R' + b);
    goal[38].replace(38, 2, "aa");
    goal[39].replace(38, 2, "aa");
    return boardPicture(rows, goal);
}
