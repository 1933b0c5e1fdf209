// Reading a loaded level as whole cells, and what a piece alone can reach.
#include "cellBoard.hpp"

#include "block.hpp"
#include "niveau.hpp"

#include <algorithm>
#include <map>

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
    std::vector<char> wall(static_cast<size_t>(board.width) * board.height, 0);
    for (const piece& other : board.pieces)
        if (!other.movable && collides(p, other))
            for (cell c : other.squares)
                if (onBoard(board, c))
                    wall[static_cast<size_t>(c.y) * board.width + c.x] = 1;
    return wall;
}

bool readCells(const niveau& level, cellBoard& board, std::string& problem) {
    board = cellBoard();
    board.width = level.casex;
    board.height = level.casey;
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
            p.targets.push_back(targets);
        }
        board.pieces.push_back(p);
    }
    return true;
}

namespace {

// What the fixed pieces put on a cell: nothing, squares of one solidity, or of several.
struct fixedCell {
    enum { none, one, several } held = none;
    int solidity = 0;
};

// A piece as the search for leaving sees it: where its squares stand from the first, the steps
// it may take and the solidity its walls depend on. Pieces of one kind leave from the same
// places.
struct pieceKind {
    std::vector<cell> shape; // the squares' offsets from the first square
    std::vector<cell> steps;
    int wallSolidity; // 0 when every fixed piece is a wall to it
};

std::vector<int> kindKey(const pieceKind& k) {
    std::vector<int> key{k.wallSolidity, static_cast<int>(k.steps.size())};
    for (cell c : k.steps) {
        key.push_back(c.x);
        key.push_back(c.y);
    }
    for (cell c : k.shape) {
        key.push_back(c.x);
        key.push_back(c.y);
    }
    return key;
}

// Where the first square of a piece of some kind may stand (every square on the board, none on
// a wall to it) falls into parts that its steps join; a piece can leave when a step from its
// start, or from anywhere in the parts next to its start, brings a square off the board. Each
// part is searched once for a kind, so the pieces of one kind share the searches.
class leavingSearch {
public:
    explicit leavingSearch(const cellBoard& board)
        : board(board), fixed(cellCount()), marks(cellCount()) {
        for (const piece& other : board.pieces) {
            if (other.movable)
                continue;
            fixedSolidities.push_back(other.solidity);
            for (cell c : other.squares) {
                if (!onBoard(board, c))
                    continue;
                fixedCell& f = fixed[index(c)];
                if (f.held == fixedCell::none)
                    f = {fixedCell::one, other.solidity};
                else if (f.solidity != other.solidity)
                    f.held = fixedCell::several;
            }
        }
        std::sort(fixedSolidities.begin(), fixedSolidities.end());
        fixedSolidities.erase(std::unique(fixedSolidities.begin(), fixedSolidities.end()),
                              fixedSolidities.end());
    }

    pieceKind kindOf(const piece& p) const {
        pieceKind k;
        for (cell c : p.squares)
            k.shape.push_back({c.x - p.squares.front().x, c.y - p.squares.front().y});
        for (cell step : {cell{1, 0}, cell{-1, 0}, cell{0, 1}, cell{0, -1}})
            if (allowsStep(p, step.x, step.y))
                k.steps.push_back(step);
        // A solidity that no fixed piece has passes through none of them.
        const bool shared =
            std::binary_search(fixedSolidities.begin(), fixedSolidities.end(), p.solidity);
        k.wallSolidity = shared ? p.solidity : 0;
        return k;
    }

    // `id` names the kind among those asked about; a new id starts the kind's searches afresh.
    bool canLeave(const piece& p, const pieceKind& k, int id) {
        // Without squares nothing stands on the board or ever leaves it.
        if (p.squares.empty())
            return false;
        const cell start = p.squares.front();
        for (cell step : k.steps) {
            const cell next{start.x + step.x, start.y + step.y};
            if (anyOff(k, next))
                return true;
            if (fits(k, next) && partLeaves(k, id, next))
                return true;
        }
        return false;
    }

private:
    struct mark {
        int kind = -1;
        int part = 0;
    };

    std::size_t cellCount() const {
        return static_cast<std::size_t>(board.width) * static_cast<std::size_t>(board.height);
    }
    std::size_t index(cell c) const {
        return static_cast<std::size_t>(c.y) * static_cast<std::size_t>(board.width) +
               static_cast<std::size_t>(c.x);
    }

    bool anyOff(const pieceKind& k, cell first) const {
        for (cell d : k.shape)
            if (!onBoard(board, {first.x + d.x, first.y + d.y}))
                return true;
        return false;
    }

    // With every square on the board: whether none stands on a wall to the kind.
    bool fits(const pieceKind& k, cell first) const {
        for (cell d : k.shape) {
            const fixedCell& f = fixed[index({first.x + d.x, first.y + d.y})];
            if (f.held == fixedCell::several ||
                (f.held == fixedCell::one && !passThrough(k.wallSolidity, f.solidity)))
                return false;
        }
        return true;
    }

    // Whether a step from the part holding `from`, a place that fits, brings a square off the
    // board. A search that finds one stops there: the places it marked all lead off.
    bool partLeaves(const pieceKind& k, int id, cell from) {
        mark& found = marks[index(from)];
        if (found.kind == id)
            return leaves[static_cast<std::size_t>(found.part)];
        const int part = static_cast<int>(leaves.size());
        leaves.push_back(false);
        found = {id, part};
        todo.assign(1, from);
        while (!todo.empty()) {
            const cell at = todo.back();
            todo.pop_back();
            for (cell step : k.steps) {
                const cell next{at.x + step.x, at.y + step.y};
                if (anyOff(k, next)) {
                    leaves.back() = true;
                    return true;
                }
                if (!fits(k, next))
                    continue;
                mark& seen = marks[index(next)];
                if (seen.kind != id) {
                    seen = {id, part};
                    todo.push_back(next);
                } else if (leaves[static_cast<std::size_t>(seen.part)]) {
                    leaves.back() = true;
                    return true;
                }
            }
        }
        return false;
    }

    const cellBoard& board;
    std::vector<fixedCell> fixed;     // row by row
    std::vector<int> fixedSolidities; // sorted, each once
    std::vector<mark> marks;  // row by row: the part each place fell in, for the kind marked
    std::vector<char> leaves; // by part
    std::vector<cell> todo;
};

} // namespace

bool canLeaveBoard(const cellBoard& board, const piece& p) {
    leavingSearch search(board);
    return search.canLeave(p, search.kindOf(p), 0);
}

std::vector<bool> piecesLeavingBoard(const cellBoard& board, const std::vector<bool>& asked) {
    leavingSearch search(board);
    // The pieces asked about, kind by kind, so that the marks of one kind serve all its pieces.
    std::map<std::vector<int>, std::vector<std::size_t>> byKind;
    for (std::size_t i = 0; i < board.pieces.size(); ++i)
        if (asked[i])
            byKind[kindKey(search.kindOf(board.pieces[i]))].push_back(i);
    std::vector<bool> leaving(board.pieces.size(), false);
    int id = 0;
    for (const auto& [key, pieces] : byKind) {
        const pieceKind k = search.kindOf(board.pieces[pieces.front()]);
        for (std::size_t i : pieces)
            leaving[i] = search.canLeave(board.pieces[i], k, id);
        ++id;
    }
    return leaving;
}
