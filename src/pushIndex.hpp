// The push of the dragged block through the blocks in its way, on a flat copy of the board.
#pragma once

#include "block.hpp"

#include <cstddef>
#include <list>
#include <vector>

// A flat copy of where the squares stand, and a grid that finds the squares near a place, for
// the pushes of one frame: testing each pushed block against every block of a crowded board
// took a large part of a frame. The grid holds each square in the cells under the place it had
// when the copy was made; a look-up widens the place it asks about by how far any square may
// have moved since, so the grid keeps finding every square while blocks move.
// The copy moves with the blocks it pushes and back with those it puts back.
class pushIndex {
    struct place {
        int x, y, width, height;
    };

public:
    pushIndex(std::list<block>& blocks, int boardWidth, int boardHeight);

    std::size_t indexOf(const block& b) const;

    // Moves the block at `first` by (dx, dy) with every block it runs into, and those they run
    // into, each once. Without overlapping blocks none can be reached twice (two blocks moved by
    // the same vector keep their relation), so this is the plain chain push; with overlaps it
    // still ends, where pushing back and forth would not. A work list rather than recursion
    // keeps a long chain off the call stack. False when a fixed block or one that may not move
    // that way is reached; the blocks already moved are then left where they are.
    bool push(std::size_t first, int dx, int dy);

    // One more step (dx, dy) of the blocks the last push moved, when pushing the same block that
    // way again would move those same blocks and no other: the last push succeeded in that
    // direction and, since, no block outside them lies within one step ahead of them. Whether
    // it does is worked out once for the next `horizon` steps. The steps are counted, and the
    // blocks moved by `settle`. False, changing nothing, when a push is needed.
    bool slide(int dx, int dy, int horizon);
    // Moves the blocks by the steps slid since the last push; each then stands one step from
    // where it was saved, as the push of the last step would have left it.
    void settle();

    // The blocks the last push moved.
    const std::vector<std::size_t>& lastMoved() const { return movedBlocks; }
    block& blockAt(std::size_t i) { return *order[i]; }

    // Puts the blocks the last push moved back where they were saved.
    void undo();

private:
    // Cells of `size` pixels over the board; never more than a thousand along one side.
    static std::size_t axis(long long board, long long size, long long& cell);
    // Squares off the board fall in the border cells: clamping keeps every overlap in a cell
    // that both squares share.
    static std::size_t cellOf(long long pixel, long long cell, std::size_t count);
    // The cells of the grid under the rectangle, its edges included, widened left, right, up
    // and down as given.
    template <class visit>
    void forCells(long long x0, long long y0, long long x1, long long y1, long long left,
                  long long right, long long up, long long down, visit&& f) const;
    // The squares of the grid that may stand over the rectangle now, and others near it.
    template <class visit>
    void forSquaresNear(long long x0, long long y0, long long x1, long long y1, visit&& f) const;
    void findCollisions(std::size_t pushed, const place& moved);
    // Steps of (dx, dy) the moved blocks can take, up to `horizon`, before one of them would
    // reach a block outside them.
    int freeSteps(int dx, int dy, int horizon) const;
    // Moves the block and its copy.
    void moveBlock(std::size_t b, int dx, int dy);
    void widenReach(int dx, int dy);

    std::vector<block*> order; // the blocks in list order
    std::vector<int> solidity; // of each block
    // The squares of block i are squares[firstSquare[i]] to squares[firstSquare[i + 1] - 1].
    std::vector<std::size_t> firstSquare;
    std::vector<place> squares;
    std::vector<std::size_t> owner; // the block of each square
    long long cellWidth = 1, cellHeight = 1;
    std::size_t columns = 1, rows = 1;
    // The squares entered in cell k are cellSquares[cellStart[k]] to [cellStart[k + 1] - 1].
    std::vector<std::size_t> cellStart;
    std::vector<std::size_t> cellSquares;
    // How far any square may stand left, right, above and below where the grid has it.
    long long movedLeft = 0, movedRight = 0, movedUp = 0, movedDown = 0;
    std::vector<bool> reached;
    std::vector<std::size_t> reachedList; // the blocks marked in `reached`
    std::vector<std::size_t> pending;
    std::vector<std::size_t> movedBlocks;
    // The last successful push's step, while the moved blocks may slide on; the steps they may
    // still slide (-1 before it is worked out) and those slid but not yet made.
    int slideX = 0, slideY = 0;
    int slidesLeft = -1;
    int slidesMade = 0;
};
