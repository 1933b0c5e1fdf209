// A level seen as whole cells: what the search and the level check reason about.
#pragma once

#include "block.hpp"

#include <string>
#include <vector>

class niveau;

struct cell {
    int x; // column
    int y; // row
};

inline bool operator==(cell a, cell b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(cell a, cell b) {
    return !(a == b);
}

struct piece {
    bool movable = true;
    int direction = anyDirection; // as block::direction
    int solidity = 0;
    std::vector<cell> squares;              // in the block's order
    std::vector<std::vector<cell>> targets; // one list per square; empty: well placed anywhere
};

struct cellBoard {
    int width = 0; // cells across
    int height = 0;
    std::vector<piece> pieces; // in the level's block order
};

// Boards of more cells are not searched: the tables of a search grow with the cell count.
const long long mostCells = 1 << 20;

// Pieces of the same non-zero solidity pass through each other.
bool collides(const piece& a, const piece& b);
bool allowsStep(const piece& p, int dx, int dy);
bool onBoard(const cellBoard& board, cell c);
// "(x, y)", as every report names a cell.
std::string cellText(cell c);
// The cells, row by row, held by the fixed pieces that `p` collides with.
std::vector<char> wallsFor(const cellBoard& board, const piece& p);

// Reads the blocks of a loaded level as cells. Fails, saying why, when a square is not exactly
// one cell placed on a cell.
bool readCells(const niveau& level, cellBoard& board, std::string& problem);

// Whether `p`, with only the fixed pieces on the board, can take one-cell steps in its own
// directions that bring one of its squares off the board. Movable pieces are left out: they can
// be pushed, and anything pushed off the board could have gone there alone.
bool canLeaveBoard(const cellBoard& board, const piece& p);
// canLeaveBoard for each piece of the board that is asked about (false for the others). Pieces of
// one shape, direction and walls share what the search for one of them found, so a board of many
// alike takes about as long as one search over the board.
std::vector<bool> piecesLeavingBoard(const cellBoard& board, const std::vector<bool>& asked);
