// Reading a loaded level as whole cells, and what a piece alone can reach.
#include "cellBoard.hpp"

#include "block.hpp"
#include "niveau.hpp"

#include <deque>

// Turns a loaded level from pixels into whole cells and answers questions about single pieces on
// that board. readCells fills the cellBoard that the other functions read. wallsFor marks the
// cells a given piece cannot enter, and canLeaveBoard walks the piece over that map step by step.
// Which solidities collide and which directions a piece may take is left to passThrough and
// allowsMove.
bool collides(const piece& a, const piece& b) {
    return !passThrough(a.solidity, b.solidity);
}

bool allowsStep(const piece& p, int dx, int dy) {
    return allowsMove(p.direction, dx, dy);
}

bool onBoard(const cellBoard& board, cell c) {
    return c.x >= 0 && c.y >= 0 && c.x < board.width && c.y < board.height;
}

std::string cellText(cell c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

std::vector<char> wallsFor(const cellBoard& board, const piece& p) {
    // Cell (x, y) is entry y * width + x, so (2, 1) on a board 4 wide is entry 6. Squares off the
    // board have no entry and are skipped below.
    std::vector<char> wall(static_cast<size_t>(board.width) * board.height, 0);
    for (const piece& other : board.pieces)
        if (!other.movable && collides(p, other))
            for (cell c : other.squares)
                if (onBoard(board, c))
                    wall[static_cast<size_t>(c.y) * board.width + c.x] = 1;
    return wall;
}

// `problem` is set only on failure, and the board then holds just the pieces read before the bad
// one. Blocks and squares are counted from 1 in the message.
bool readCells(const niveau& level, cellBoard& board, std::string& problem) {
    board = cellBoard();
    board.width = level.casex;
    board.height = level.casey;
    // Has to come before the remainders and divisions below, which would otherwise divide by zero.
    if (level.sizex <= 0 || level.sizey <= 0) {
        problem = "the cells have no size";
        return false;
    }
    int blockNumber = 0;
    for (const block& b : level.blocks) {
        ++blockNumber;
        piece p;
        p.movable = b.movable;
        p.direction = b.direction;
        p.solidity = b.solidity;
        int squareNumber = 0;
        for (const carre& c : b.carres) {
            ++squareNumber;
            // With cells of 20 pixels, a square at (40, 60) becomes cell (2, 3), while one at (50,
            // 60) is refused because 50 % 20 is 10. A position of -20 passes and gives -1, so a
            // piece can hold cells off the board.
            if (c.width != level.sizex || c.height != level.sizey || c.x % level.sizex != 0 ||
                c.y % level.sizey != 0) {
                problem = "block " + std::to_string(blockNumber) + ", square " +
                          std::to_string(squareNumber) + " is not one whole cell (pixel " +
                          std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                          std::to_string(c.width) + "x" + std::to_string(c.height) + ")";
                return false;
            }
            p.squares.push_back({c.x / level.sizex, c.y / level.sizey});
            std::vector<cell> targets;
            for (const position& t : c.possibleEndPositions)
                targets.push_back({t.x, t.y});
            // Added even when empty, so that targets[i] belongs to squares[i].
            p.targets.push_back(targets);
        }
        board.pieces.push_back(p);
    }
    return true;
}

bool canLeaveBoard(const cellBoard& board, const piece& p) {
    // Without squares nothing stands on the board or ever leaves it, and no step is blocked:
    // the walk below would never end.
    if (p.squares.empty())
        return false;
    const std::vector<char> wall = wallsFor(board, p);
    // Offsets of the piece from its start; while every square is on the board they stay
    // within one board's size either way.
    const int spanX = 2 * board.width + 1;
    const int spanY = 2 * board.height + 1;
    std::vector<char> seen(static_cast<size_t>(spanX) * spanY, 0);
    // Shifts offsets, which can be negative, to indices from 0. On a 5 by 3 board a row has 11
    // entries, and offset (0, 0) is entry 3 * 11 + 5 = 38.
    auto mark = [&](int ox, int oy) -> char& {
        return seen[static_cast<size_t>(oy + board.height) * spanX + ox + board.width];
    };
    std::deque<cell> todo{{0, 0}};
    mark(0, 0) = 1;
    const cell steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!todo.empty()) {
        const cell at = todo.front();
        todo.pop_front();
        for (cell s : steps) {
            if (!allowsStep(p, s.x, s.y))
                continue;
            const cell next{at.x + s.x, at.y + s.y};
            bool blocked = false;
            for (cell c : p.squares) {
                const cell moved{c.x + next.x, c.y + next.y};
                // Also guards the index into `wall` below, which is valid only for cells on the
                // board.
                if (!onBoard(board, moved))
                    return true;
                blocked = blocked || wall[static_cast<size_t>(moved.y) * board.width + moved.x];
            }
            // Marked when queued, so each offset enters the queue at most once and the walk ends.
            if (!blocked && !mark(next.x, next.y)) {
                mark(next.x, next.y) = 1;
                todo.push_back(next);
            }
        }
    }
    return false;
}
