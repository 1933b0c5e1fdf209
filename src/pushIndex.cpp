// The chain push on a flat copy of the board, and the grid that finds the blocks in the way.
#include "pushIndex.hpp"

#include <algorithm>
#include <cstdlib>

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
void pushIndex::forCellsUnder(const place& c, long long margin, visit&& f) const {
    long long x0 = c.x, x1 = static_cast<long long>(c.x) + c.width;
    long long y0 = c.y, y1 = static_cast<long long>(c.y) + c.height;
    std::size_t left = cellOf(std::min(x0, x1) - margin, cellWidth, columns);
    std::size_t right = cellOf(std::max(x0, x1) + margin, cellWidth, columns);
    std::size_t top = cellOf(std::min(y0, y1) - margin, cellHeight, rows);
    std::size_t bottom = cellOf(std::max(y0, y1) + margin, cellHeight, rows);
    for (std::size_t row = top; row <= bottom; row++) {
        for (std::size_t column = left; column <= right; column++)
            f(row * columns + column);
    }
}

template <class visit> void pushIndex::forEachCell(long long margin, visit&& f) const {
    for (std::size_t s = 0; s < squares.size(); s++)
        forCellsUnder(squares[s], margin, [&](std::size_t cell) { f(cell, s); });
}

void pushIndex::findCollisions(std::size_t pushed, const place& moved) {
    int group = solidity[pushed];
    forCellsUnder(moved, 0, [&](std::size_t cell) {
        for (std::size_t k = cellStart[cell]; k < cellStart[cell + 1]; k++) {
            std::size_t other = owner[cellSquares[k]];
            if (reached[other] || passThrough(group, solidity[other]))
                continue;
            const place& o = squares[cellSquares[k]];
            if (rectanglesOverlap(moved.x, moved.y, moved.width, moved.height, o.x, o.y, o.width,
                                  o.height)) {
                reached[other] = true;
                reachedList.push_back(other);
                pending.push_back(other);
            }
        }
    });
}

pushIndex::pushIndex(std::list<block>& blocks, int boardWidth, int boardHeight, int reach) {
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
    columns = axis(boardWidth, widest + 2LL * reach, cellWidth);
    rows = axis(boardHeight, tallest + 2LL * reach, cellHeight);
    std::vector<std::size_t> count(columns * rows + 1, 0);
    forEachCell(reach, [&](std::size_t cell, std::size_t) { count[cell + 1]++; });
    for (std::size_t cell = 1; cell < count.size(); cell++)
        count[cell] += count[cell - 1];
    cellStart = count;
    cellSquares.resize(count.back());
    forEachCell(reach,
                [&](std::size_t cell, std::size_t square) { cellSquares[count[cell]++] = square; });
}

std::size_t pushIndex::indexOf(const block& b) const {
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), &b) - order.begin());
}

bool pushIndex::push(std::size_t first, int dx, int dy) {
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
        b.move(dx, dy);
        movedBlocks.push_back(pushed);
        for (std::size_t s = firstSquare[pushed]; s < firstSquare[pushed + 1]; s++) {
            squares[s].x += dx;
            squares[s].y += dy;
        }
        for (std::size_t s = firstSquare[pushed]; s < firstSquare[pushed + 1]; s++)
            findCollisions(pushed, squares[s]);
    }
    return true;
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
