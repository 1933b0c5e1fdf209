// The search's one-cell steps against the game's own one-pixel pushing, on random small levels.
#include "search.hpp"

#include "niveau.hpp"
#include "randomBoard.hpp"

#include <gtest/gtest.h>
#include <iterator>

namespace {

// Cells become pixels by this factor alone, so cell (2, 1) has its corner at pixel (64, 32).
const int cellSize = 32;
const cell directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Fills an empty level straight from the board, without a file. The blocks go in the order of the
// pieces and the squares in the order of theirs, and the functions below rely on that to pair them
// up. Targets are left out, since only pushing is compared.
void loadInto(niveau& lvl, const cellBoard& board) {
    lvl.sizex = lvl.sizey = cellSize;
    lvl.casex = board.width;
    lvl.casey = board.height;
    for (const piece& p : board.pieces) {
        block b;
        b.setMovable(p.movable);
        b.setDirection(p.direction);
        b.setSolidity(p.solidity);
        for (cell c : p.squares) {
            carre square(c.x * cellSize, c.y * cellSize, cellSize, cellSize);
            b.addCarre(square);
        }
        lvl.blocks.push_back(b);
    }
}

// One cell's worth of a drag as the board plays it: one-pixel attempts, every block saved before
// each and brought back after a failed one. The number of pixels it went.
int pixelStep(niveau& lvl, block& held, cell d) {
    // A free way gives 32 and a blocked one 0. Anything between means that the block stopped part
    // of the way through a cell.
    for (int pixel = 0; pixel < cellSize; ++pixel) {
        // Every block and not just the held one, because an attempt that fails may already have
        // pushed others along.
        for (block& b : lvl.blocks)
            b.savePosition();
        // Only the failed pixel is taken back; the pixels before it stay, and the number returned
        // counts them.
        if (!lvl.tryMovement(held, d.x, d.y)) {
            for (block& b : lvl.blocks)
                b.comeBack();
            return pixel;
        }
    }
    return cellSize;
}

// Puts all squares back on the cells of the board, because pixelStep leaves the level where the
// step ended. It walks both lists side by side, so the level must come from loadInto with this
// same board.
void placeAt(niveau& lvl, const cellBoard& board) {
    auto b = lvl.blocks.begin();
    for (const piece& p : board.pieces) {
        auto c = b->carres.begin();
        for (cell s : p.squares) {
            c->x = s.x * cellSize;
            c->y = s.y * cellSize;
            ++c;
        }
        ++b;
    }
}

// Exact to the pixel and for every block, so it also finds one that was pushed when it should have
// stayed.
bool samePlaces(niveau& lvl, const cellBoard& board) {
    auto b = lvl.blocks.begin();
    for (const piece& p : board.pieces) {
        auto c = b->carres.begin();
        for (cell s : p.squares) {
            if (c->x != s.x * cellSize || c->y != s.y * cellSize)
                return false;
            ++c;
        }
        ++b;
    }
    return true;
}

TEST(Push, OneCellStepEqualsThirtyTwoPixelSteps) {
    // A fixed seed, so that a failing level comes up again in the next run.
    std::mt19937 random(12345);
    int moves = 0;
    int pushes = 0;
    for (int level = 0; level < 300; ++level) {
        const cellBoard board = randomBoard(random);
        // An empty string means that the search can take the board; without that the comparison
        // would have no basis.
        ASSERT_EQ(searchProblem(board), "");
        niveau lvl;
        loadInto(lvl, board);
        for (std::size_t i = 0; i < board.pieces.size(); ++i) {
            if (!board.pieces[i].movable)
                continue;
            for (cell d : directions) {
                SCOPED_TRACE("level " + std::to_string(level) + ", piece " + std::to_string(i) +
                             ", step (" + std::to_string(d.x) + ", " + std::to_string(d.y) + ")");
                // The step is made on a copy, and board stays the common start for all pieces and
                // directions.
                cellBoard after = board;
                const bool stepped = stepPiece(after, i, d, false);
                placeAt(lvl, board);
                // Block i is piece i, since loadInto kept the order.
                const int pixels = pixelStep(lvl, *std::next(lvl.blocks.begin(), i), d);
                // Both models must agree on all or nothing: a step of 5 pixels, say, fails in
                // either case.
                EXPECT_EQ(pixels, stepped ? cellSize : 0);
                // Checked after a refused step as well, where everything must still be in its old
                // place.
                EXPECT_TRUE(samePlaces(lvl, after));
                if (stepped) {
                    ++moves;
                    // Counts the pieces whose squares changed. One is the piece itself, so more
                    // than one means that it pushed others.
                    std::size_t moved = 0;
                    for (std::size_t j = 0; j < board.pieces.size(); ++j)
                        moved += board.pieces[j].squares != after.pieces[j].squares;
                    pushes += moved > 1;
                }
            }
        }
    }
    // The levels must exercise both plain steps and pushes for the comparison to mean much.
    EXPECT_GT(moves, 300);
    EXPECT_GT(pushes, 100);
}

} // namespace
