// Boards for the tests drawn as rows of characters, one piece per letter.
#pragma once

#include "cellBoard.hpp"

#include <map>
#include <string>
#include <vector>

struct pieceRule {
    int direction = 0;
    int solidity = 0;
};

// Every letter is a movable piece, '#' cells are one fixed piece, '.' is empty. `goal` has the
// same size: a letter there is a target cell for the square of that piece with the same rank
// in reading order, so a piece's goal is drawn as the piece where it must go.
inline cellBoard boardPicture(const std::vector<std::string>& rows,
                              const std::vector<std::string>& goal,
                              const std::map<char, pieceRule>& rules = {}) {
    cellBoard board;
    board.height = static_cast<int>(rows.size());
    board.width = static_cast<int>(rows[0].size());
    std::map<char, std::size_t> index;
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            const char c = rows[y][x];
            if (c == '.')
                continue;
            if (!index.count(c)) {
                index[c] = board.pieces.size();
                piece p;
                p.movable = c != '#';
                auto rule = rules.find(c);
                if (rule != rules.end()) {
                    p.direction = rule->second.direction;
                    p.solidity = rule->second.solidity;
                }
                board.pieces.push_back(p);
            }
            piece& p = board.pieces[index[c]];
            p.squares.push_back({x, y});
            p.targets.emplace_back();
        }
    std::map<char, std::size_t> rank;
    for (int y = 0; y < static_cast<int>(goal.size()); ++y)
        for (int x = 0; x < static_cast<int>(goal[y].size()); ++x) {
            const char c = goal[y][x];
            if (c != '.')
                board.pieces[index.at(c)].targets[rank[c]++].push_back({x, y});
        }
    return board;
}

// The 4 x 5 puzzle: a 2 x 2 square, four 1 x 2 upright pieces, one 2 x 1 lying piece and four
// single squares; the square must come down from the top centre to the bottom centre.
inline cellBoard fourByFive() {
    return boardPicture({"ABBC", //
                         "ABBC", //
                         "DEEF", //
                         "DghF", //
                         "i..j"},
                        {"....", //
                         "....", //
                         "....", //
                         ".BB.", //
                         ".BB."});
}
