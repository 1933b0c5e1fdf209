// Small random levels for the tests that hold the search's moves to something else.
#pragma once

#include "cellBoard.hpp"

#include <random>

// A wall round the edge, then pieces of one to three squares dropped where they fit: some
// fixed, some horizontal-only or vertical-only, some sharing a solidity and overlapping.
inline cellBoard randomBoard(std::mt19937& random) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    cellBoard board;
    board.width = 5 + pick(3);
    board.height = 5 + pick(3);
    piece wall;
    wall.movable = false;
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y)
            if (x == 0 || y == 0 || x == board.width - 1 || y == board.height - 1) {
                wall.squares.push_back({x, y});
                wall.targets.emplace_back();
            }
    board.pieces.push_back(wall);
    const std::vector<std::vector<cell>> shapes = {{{0, 0}},
                                                   {{0, 0}, {1, 0}},
                                                   {{0, 0}, {0, 1}},
                                                   {{0, 0}, {1, 0}, {0, 1}},
                                                   {{1, 0}, {0, 1}, {1, 1}}};
    for (int attempt = 0; attempt < 12; ++attempt) {
        piece p;
        p.movable = pick(6) != 0;
        p.direction = pick(3);
        p.solidity = std::vector<int>{0, 0, 1, 2}[pick(4)];
        const int x = 1 + pick(board.width - 2);
        const int y = 1 + pick(board.height - 2);
        for (cell s : shapes[pick(static_cast<int>(shapes.size()))]) {
            p.squares.push_back({x + s.x, y + s.y});
            p.targets.emplace_back();
        }
        bool fits = true;
        for (const piece& other : board.pieces)
            for (cell a : p.squares)
                for (cell b : other.squares)
                    fits = fits && (a != b || !collides(p, other));
        if (fits)
            board.pieces.push_back(p);
    }
    return board;
}
