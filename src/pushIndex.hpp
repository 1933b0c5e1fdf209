// The push of the dragged block through the blocks in its way, on a flat copy of the board.
#pragma once

#include "block.hpp"

#include <cstddef>
#include <list>
#include <vector>

// A flat copy of where the squares stand, and a grid that finds the squares near a place, for
// the pushes of one frame: testing each pushed block against every block of a crowded board
// took a large part of a frame. Each square is entered in the grid cells around
// the place it had when the copy was made, widened by `reach`, the farthest a block may move
// before the copy is made again; so the grid keeps finding every square while blocks move.
// The copy moves with the blocks it pushes and back with those it puts back.
class pushIndex {
    struct place {
        int x, y, width, height;
    };

public:
    pushIndex(std::list<block>& blocks, int boardWidth, int boardHeight, int reach);

    std::size_t indexOf(const block& b) const;

    // Moves the block at `first` by (dx, dy) with every block it runs into, and those they run
    // into, each once. Without overlapping blocks none can be reached twice (two blocks moved by
    // the same vector keep their relation), so this is the plain chain push; with overlaps it
    // still ends, where pushing back and forth would not. A work list rather than recursion
    // keeps a long chain off the call stack. False when a fixed block or one that may not move
    // that way is reached; the blocks already moved are then left where they are.
    bool push(std::size_t first, int dx, int dy);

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
    // The cells of the grid under the square, its edges included, widened by `margin`.
    template <class visit> void forCellsUnder(const place& c, long long margin, visit&& f) const;
    template <class visit> void forEachCell(long long margin, visit&& f) const;
    void findCollisions(std::size_t pushed, const place& moved);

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
    std::vector<bool> reached;
    std::vector<std::size_t> reachedList; // the blocks marked in `reached`
    std::vector<std::size_t> pending;
    std::vector<std::size_t> movedBlocks;
};
