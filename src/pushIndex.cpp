// The chain push on a flat copy of the board, the grid that finds the blocks in the way, and the
// steps a pushed chain takes again without a push.
#include "pushIndex.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

// The pixels a side of a square covers, first and last, whatever the sign of its size.
struct span {
    long long first, last;
};

span spanOf(long long start, long long size) {
    const long long low = std::min(start, start + size), high = std::max(start, start + size);
    return {low, std::max(low, high - 1)};
}

// The steps j >= 1, up to `most`, after which a side [start, start + size) moved by j * sign
// first overlaps [otherStart, otherStart + otherSize), as rectanglesOverlap reads them; `most`
// when it does not within them.
long long firstContact(long long start, long long size, int sign, long long otherStart,
                       long long otherSize, long long most) {
    // Overlap for the j with start + sign * j < otherStart + otherSize and
    // start + sign * j + size > otherStart: j strictly between low and high.
    long long low = otherStart - start - size, high = otherStart + otherSize - start;
    if (sign < 0) {
        low = start - otherStart - otherSize;
        high = start + size - otherStart;
    }
    const long long first = std::max(1LL, low + 1);
    return first < high ? std::min(first, most) : most;
}

} // namespace

std::size_t pushIndex::axis(long long board, long long size, long long& cell) {
    const long long most = 1000;
    cell = std::max(size, (board + most - 1) / most);
    return static_cast<std::size_t>(std::clamp(board / cell + 1, 1LL, most));
}

std::size_t pushIndex::cellOf(long long pixel, long long cell, std::size_t count) {
    if (pixel < 0)
        return 0;
    return static_cast<std::size_t>(std::min<long long>(pixel / cell, count - 1));
}

template <class visit>
void pushIndex::forCells(long long x0, long long y0, long long x1, long long y1, long long left,
                         long long right, long long up, long long down, visit&& f) const {
    std::size_t first = cellOf(x0 - left, cellWidth, columns);
    std::size_t last = cellOf(x1 + right, cellWidth, columns);
    std::size_t top = cellOf(y0 - up, cellHeight, rows);
    std::size_t bottom = cellOf(y1 + down, cellHeight, rows);
    for (std::size_t row = top; row <= bottom; row++) {
        for (std::size_t column = first; column <= last; column++)
            f(row * columns + column);
    }
}

// A square that stands over a pixel now stood up to movedRight pixels left of it, and so on.
template <class visit>
void pushIndex::forSquaresNear(long long x0, long long y0, long long x1, long long y1,
                               visit&& f) const {
    forCells(x0, y0, x1, y1, movedRight, movedLeft, movedDown, movedUp, [&](std::size_t cell) {
        for (std::size_t k = cellStart[cell]; k < cellStart[cell + 1]; k++)
            f(cellSquares[k]);
    });
}

void pushIndex::findCollisions(std::size_t pushed, const place& moved) {
    int group = solidity[pushed];
    const span across = spanOf(moved.x, moved.width), down = spanOf(moved.y, moved.height);
    forSquaresNear(across.first, down.first, across.last, down.last, [&](std::size_t square) {
        std::size_t other = owner[square];
        if (reached[other] || passThrough(group, solidity[other]))
            return;
        const place& o = squares[square];
        if (rectanglesOverlap(moved.x, moved.y, moved.width, moved.height, o.x, o.y, o.width,
                              o.height)) {
            reached[other] = true;
            reachedList.push_back(other);
            pending.push_back(other);
        }
    });
}

pushIndex::pushIndex(std::list<block>& blocks, int boardWidth, int boardHeight) {
    for (block& b : blocks) {
        order.push_back(&b);
        solidity.push_back(b.solidity);
        firstSquare.push_back(squares.size());
        for (carre& c : b.carres) {
            squares.push_back({c.x, c.y, c.width, c.height});
            owner.push_back(order.size() - 1);
        }
    }
    firstSquare.push_back(squares.size());
    reached.resize(order.size());

    long long widest = 1, tallest = 1;
    for (const place& c : squares) {
        widest = std::max<long long>(widest, std::abs(static_cast<long long>(c.width)));
        tallest = std::max<long long>(tallest, std::abs(static_cast<long long>(c.height)));
    }
    columns = axis(boardWidth, widest, cellWidth);
    rows = axis(boardHeight, tallest, cellHeight);
    // Each square in the cells under its pixels: squares that overlap share one.
    const auto forEachCell = [&](auto&& f) {
        for (std::size_t s = 0; s < squares.size(); s++) {
            const span across = spanOf(squares[s].x, squares[s].width);
            const span down = spanOf(squares[s].y, squares[s].height);
            forCells(across.first, down.first, across.last, down.last, 0, 0, 0, 0,
                     [&](std::size_t cell) { f(cell, s); });
        }
    };
    std::vector<std::size_t> count(columns * rows + 1, 0);
    forEachCell([&](std::size_t cell, std::size_t) { count[cell + 1]++; });
    for (std::size_t cell = 1; cell < count.size(); cell++)
        count[cell] += count[cell - 1];
    cellStart = count;
    cellSquares.resize(count.back());
    forEachCell([&](std::size_t cell, std::size_t square) { cellSquares[count[cell]++] = square; });
}

std::size_t pushIndex::indexOf(const block& b) const {
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), &b) - order.begin());
}

void pushIndex::widenReach(int dx, int dy) {
    movedRight += std::max(dx, 0);
    movedLeft += std::max(-dx, 0);
    movedDown += std::max(dy, 0);
    movedUp += std::max(-dy, 0);
}

void pushIndex::moveBlock(std::size_t b, int dx, int dy) {
    order[b]->move(dx, dy);
    for (std::size_t s = firstSquare[b]; s < firstSquare[b + 1]; s++) {
        squares[s].x += dx;
        squares[s].y += dy;
    }
}

bool pushIndex::push(std::size_t first, int dx, int dy) {
    settle();
    slideX = slideY = 0;
    slidesLeft = -1;
    widenReach(dx, dy);
    for (std::size_t b : reachedList)
        reached[b] = false;
    reachedList.assign(1, first);
    movedBlocks.clear();
    pending.assign(1, first);
    reached[first] = true;
    while (!pending.empty()) {
        std::size_t pushed = pending.back();
        pending.pop_back();
        block& b = *order[pushed];
        if (!b.movable)
            return false;
        if (!allowsMove(b.direction, dx, dy))
            return false;
        moveBlock(pushed, dx, dy);
        movedBlocks.push_back(pushed);
        for (std::size_t s = firstSquare[pushed]; s < firstSquare[pushed + 1]; s++)
            findCollisions(pushed, squares[s]);
    }
    slideX = dx;
    slideY = dy;
    return true;
}

// After a successful push every block it reached has moved, so `reached` marks exactly the
// moved blocks. Moved on together they keep their relations; only a block outside them that
// one of them runs into would join the next push.
int pushIndex::freeSteps(int dx, int dy, int horizon) const {
    long long fewest = horizon;
    for (std::size_t b : movedBlocks) {
        if (fewest == 0)
            break;
        for (std::size_t s = firstSquare[b]; s < firstSquare[b + 1] && fewest > 0; s++) {
            const place& moving = squares[s];
            span across = spanOf(moving.x, moving.width), down = spanOf(moving.y, moving.height);
            // Where the square passes over the coming steps.
            if (dx != 0) {
                across.first += dx > 0 ? 1 : -fewest;
                across.last += dx > 0 ? fewest : -1;
            } else {
                down.first += dy > 0 ? 1 : -fewest;
                down.last += dy > 0 ? fewest : -1;
            }
            forSquaresNear(
                across.first, down.first, across.last, down.last, [&](std::size_t square) {
                    std::size_t other = owner[square];
                    if (reached[other] || passThrough(solidity[b], solidity[other]))
                        return;
                    const place& o = squares[square];
                    if (dx != 0) {
                        if (rectanglesOverlap(0, moving.y, 1, moving.height, 0, o.y, 1, o.height))
                            fewest =
                                firstContact(moving.x, moving.width, dx, o.x, o.width, fewest + 1) -
                                1;
                    } else if (rectanglesOverlap(moving.x, 0, moving.width, 1, o.x, 0, o.width,
                                                 1)) {
                        fewest =
                            firstContact(moving.y, moving.height, dy, o.y, o.height, fewest + 1) -
                            1;
                    }
                });
        }
    }
    return static_cast<int>(fewest);
}

bool pushIndex::slide(int dx, int dy, int horizon) {
    if ((slideX == 0 && slideY == 0) || dx != slideX || dy != slideY)
        return false;
    if (slidesLeft < 0)
        slidesLeft = freeSteps(dx, dy, horizon);
    if (slidesLeft == 0)
        return false;
    --slidesLeft;
    ++slidesMade;
    widenReach(dx, dy);
    return true;
}

void pushIndex::settle() {
    if (slidesMade == 0)
        return;
    for (std::size_t b : movedBlocks) {
        moveBlock(b, slidesMade * slideX, slidesMade * slideY);
        for (carre& c : order[b]->carres) {
            c.savedX = c.x - slideX;
            c.savedY = c.y - slideY;
        }
    }
    slidesMade = 0;
}

void pushIndex::undo() {
    for (std::size_t b : movedBlocks) {
        order[b]->comeBack();
        std::size_t s = firstSquare[b];
        for (carre& c : order[b]->carres) {
            squares[s].x = c.x;
            squares[s].y = c.y;
            s++;
        }
    }
    movedBlocks.clear();
}
