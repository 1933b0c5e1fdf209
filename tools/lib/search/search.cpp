// Breadth-first search from a level's start over whole-cell positions, identical pieces stored
// as one; the solution is read back from the goal by steps backwards.
#include "search.hpp"

#include "engine.hpp"

#include <algorithm>
#include <limits>
#include <set>

namespace {

using engine::layout;

// One move of a solution between canonical positions: the held block by its kind and place
// before the move, and the step (steps metric) or the position it leads to (drags metric).
struct link {
    int kind;
    std::uint16_t from;
    int direction;
    std::vector<std::uint64_t> to;
};

using engine::keyTable;

template <class S> class solver {
public:
    solver(S& sp, const searchOptions& options, memoryBudget& budget)
        : sp(sp), l(sp.lay), options(options), budget(budget), seen(l.words, budget),
          hints(budgetAllocator<std::uint16_t>(budget)),
          parents(budgetAllocator<std::uint32_t>(budget)), code(l.words) {}

    searchResult run() {
        try {
            if (steps())
                explore<stepMetric::steps>();
            else
                explore<stepMetric::drags>();
        } catch (const std::bad_alloc&) {
            result.end = searchEnd::memoryLimit;
            result.depth = depth;
            result.positions = seen.size();
            result.memory = budget.peak();
            return result;
        }
        result.depth = depth;
        result.positions = seen.size();
        result.memory = budget.peak();
        if (!solved) {
            result.end = full ? searchEnd::stateLimit : searchEnd::unsolvable;
            return result;
        }
        result.end = searchEnd::solved;
        replay(chain());
        return result;
    }

private:
    bool steps() const { return options.metric == stepMetric::steps; }

    // One loop a metric, each inlining its own moves.
    template <stepMetric metric> void explore() {
        const bool bySteps = metric == stepMetric::steps;
        const std::size_t limit =
            std::min<std::size_t>(options.maxStates, std::numeric_limits<std::uint32_t>::max() - 1);
        sp.encode(l.start.data(), true, code.data());
        seen.insert(code.data());
        hints.push_back(0);
        if (!bySteps)
            parents.push_back(0);
        layerStart = {0, 1};
        solved = sp.goal(l.start.data());
        bool stopped = !l.fixedGood || (solved && !options.wholeSpace);
        std::size_t levelEnd = 1;
        typename S::state at = sp.fresh();
        // Stores a position; false once the search must stop.
        auto reach = [&](int, int d, const std::uint16_t*, const std::uint64_t* key, bool goal,
                         int slot) {
            if (!seen.insert(key))
                return true;
            hints.push_back(sp.hint(slot, d));
            if (!bySteps)
                parents.push_back(static_cast<std::uint32_t>(head));
            if (!solved && goal) {
                solved = true;
                found = seen.size() - 1;
                result.length = depth + 1;
                stopped = !options.wholeSpace;
            }
            if (seen.size() >= limit && !stopped) {
                full = true;
                stopped = true;
            }
            return !stopped;
        };
        for (head = 0; head < seen.size() && !stopped; ++head) {
            if (head == levelEnd) {
                ++depth;
                levelEnd = seen.size();
                layerStart.push_back(levelEnd);
                if (options.onDepth)
                    options.onDepth(depth, seen.size());
            }
            sp.load(at, seen.at(head));
            // What the move into this position leaves nothing new to find: the held block's
            // step back (classic steps) or its whole drag.
            const int hint = hints[head] - 1;
            if (bySteps)
                sp.forEachStep(at, options.classic && hint >= 0 ? hint ^ 1 : -1, reach);
            else
                sp.forEachDrag(at, hint >= 0 ? hint / 4 : -1, reach);
        }
    }

    // The moves from the start to the goal found. Steps are read back from the goal: each
    // position of depth k is entered from one of depth k - 1, which the scan of that depth tells
    // from the positions seen later. Among those, a step that holds the block the next step
    // holds is taken first, so that the solution holds each block for longer.
    std::vector<link> chain() {
        if (!steps())
            return dragChain();
        std::vector<link> links;
        typename S::state at = sp.fresh();
        std::vector<std::uint64_t> here(seen.at(found), seen.at(found) + l.words);
        int preferKind = -1;
        int preferAt = -1;
        for (int k = result.length; k > 0; --k) {
            sp.load(at, here.data());
            std::vector<link> candidates;
            std::vector<char> preferred;
            auto consider = [&](int h, int d, const std::uint16_t* before, const std::uint64_t* key,
                                bool, int) {
                if (seen.contains(key)) {
                    candidates.push_back({l.slotKind[h], before[h], d,
                                          std::vector<std::uint64_t>(key, key + l.words)});
                    preferred.push_back(l.slotKind[h] == preferKind && at.at[h] == preferAt);
                }
                return true;
            };
            sp.forEachStepBack(at, consider);
            std::size_t best = candidates.size();
            for (std::size_t n = layerStart[k - 1]; n < layerStart[k]; ++n)
                for (std::size_t c = 0; c < candidates.size(); ++c)
                    if (engine::keyEqual(seen.at(n), candidates[c].to.data(), l.words) &&
                        (best == candidates.size() || (preferred[c] && !preferred[best])))
                        best = c;
            link chosen = candidates[best];
            here.swap(chosen.to);
            chosen.to = at.key;
            links.push_back(chosen);
            preferKind = chosen.kind;
            preferAt = chosen.from;
        }
        std::reverse(links.begin(), links.end());
        return links;
    }

    // The drags to the goal found, by the positions each was first reached from.
    std::vector<link> dragChain() {
        std::vector<link> links;
        typename S::state at = sp.fresh();
        for (std::size_t n = found; n != 0; n = parents[n]) {
            sp.load(at, seen.at(parents[n]));
            link chosen{-1, 0, -1, std::vector<std::uint64_t>(seen.at(n), seen.at(n) + l.words)};
            for (int h = 0; h < l.slots() && chosen.kind < 0; ++h)
                sp.forEachDragOf(
                    at, h,
                    [&](int, int, const std::uint16_t*, const std::uint64_t* key, bool, int) {
                        if (!engine::keyEqual(key, chosen.to.data(), l.words))
                            return true;
                        chosen.kind = l.slotKind[h];
                        chosen.from = at.at[h];
                        return false;
                    });
            links.push_back(chosen);
        }
        std::reverse(links.begin(), links.end());
        return links;
    }

    // The path of one drag, held slot and all, from `at` to the canonical position `to`.
    std::vector<int> dragPath(const std::vector<std::uint16_t>& start, int held,
                              const std::vector<std::uint64_t>& to) {
        keyTable reached(l.words, budget);
        std::vector<std::size_t> parent{0};
        std::vector<int> by{0};
        std::vector<std::uint64_t> key(l.words);
        sp.encode(start.data(), false, key.data());
        reached.insert(key.data());
        typename S::state at = sp.fresh();
        std::vector<int> moved;
        for (std::size_t i = 0; i < reached.size(); ++i) {
            sp.decode(reached.at(i), at.at.data());
            sp.load(at);
            for (int d = 0; d < 4; ++d) {
                if (!sp.push(at, held, d, moved))
                    continue;
                std::vector<std::uint16_t> next = at.at;
                for (int m : moved)
                    next[m] = static_cast<std::uint16_t>(sp.nextOf(m, at.at[m], d));
                sp.encode(next.data(), false, key.data());
                if (!reached.insert(key.data()))
                    continue;
                const std::size_t n = reached.size() - 1;
                parent.push_back(i);
                by.push_back(d);
                sp.encode(next.data(), true, key.data());
                if (key != to)
                    continue;
                std::vector<int> path;
                for (std::size_t j = n; j != 0; j = parent[j])
                    path.push_back(by[j]);
                std::reverse(path.begin(), path.end());
                return path;
            }
        }
        return {};
    }

    // Plays the moves on the pieces themselves, naming each by its first square.
    void replay(const std::vector<link>& links) {
        typename S::state at = sp.fresh();
        at.at = l.start;
        int lastHeld = -1;
        std::set<int> pushed;
        std::vector<int> moved;
        auto play = [&](int held, int d, bool newDrag) {
            sp.load(at);
            sp.push(at, held, d, moved);
            if (newDrag || held != lastHeld) {
                result.solution.push_back(
                    {l.slotPiece[held], l.firstSquare(held, at.at[held]), {}, 0});
                pushed.clear();
                lastHeld = held;
            }
            drag& last = result.solution.back();
            last.steps.push_back(engine::directions[d]);
            pushed.insert(moved.begin() + 1, moved.end());
            last.pushed = static_cast<int>(pushed.size());
            for (int m : moved)
                at.at[m] = static_cast<std::uint16_t>(sp.nextOf(m, at.at[m], d));
        };
        for (const link& k : links) {
            int held = 0;
            while (l.slotKind[held] != k.kind || at.at[held] != k.from)
                ++held;
            if (steps()) {
                play(held, k.direction, false);
                continue;
            }
            const std::vector<int> path = dragPath(at.at, held, k.to);
            for (std::size_t i = 0; i < path.size(); ++i)
                play(held, path[i], i == 0);
        }
    }

    S& sp;
    const layout& l;
    const searchOptions& options;
    memoryBudget& budget;
    keyTable seen;
    // By position: 1 + the slot of the block the move into it held * 4 + the step's direction
    // (0 for a drag), 0 for the start.
    budgetVector<std::uint16_t> hints;
    // By position, under the drags metric: the position it was first reached from. A drag back
    // may come from far more positions than the search reached, so drags are read back this way.
    budgetVector<std::uint32_t> parents;
    std::vector<std::uint64_t> code;
    std::vector<std::size_t> layerStart; // the first position of each depth
    searchResult result;
    bool solved = false;
    bool full = false;
    std::size_t found = 0;
    std::size_t head = 0; // the position being expanded
    int depth = 0;
};

// Bytes a vector may allocate at its next push_back, while it still holds the old ones.
template <class T> std::size_t growthOf(const std::vector<T>& v) {
    return v.size() == v.capacity() ? std::max<std::size_t>(1, v.capacity() * 2) * sizeof(T) : 0;
}

} // namespace

std::string searchProblem(const cellBoard& board) {
    if (board.width <= 0 || board.height <= 0)
        return "the board has no cells";
    if (static_cast<long long>(board.width) * board.height > mostCells)
        return "the board has too many cells to search";
    auto name = [](std::size_t i) { return "block " + std::to_string(i + 1); };
    bool anyMovable = false;
    for (std::size_t i = 0; i < board.pieces.size(); ++i) {
        const piece& p = board.pieces[i];
        if (!p.movable)
            continue;
        anyMovable = anyMovable || !p.squares.empty();
        for (std::size_t s = 0; s < p.squares.size(); ++s) {
            if (!onBoard(board, p.squares[s]))
                return name(i) + " has a square off the board at " + cellText(p.squares[s]);
            for (std::size_t t = 0; t < s; ++t)
                if (p.squares[t] == p.squares[s])
                    return name(i) + " has two squares on " + cellText(p.squares[s]);
        }
    }
    if (!anyMovable)
        return "no block can be moved";
    for (std::size_t i = 0; i < board.pieces.size(); ++i)
        for (std::size_t j = i + 1; j < board.pieces.size(); ++j) {
            const piece& a = board.pieces[i];
            const piece& b = board.pieces[j];
            if ((!a.movable && !b.movable) || !collides(a, b))
                continue;
            for (cell c : a.squares)
                if (std::find(b.squares.begin(), b.squares.end(), c) != b.squares.end())
                    return name(i) + " and " + name(j) + " overlap at " + cellText(c);
        }
    engine::layout l;
    return engine::makeLayout(board, l);
}

searchResult search(const cellBoard& board, const searchOptions& options) {
    return engine::onBoard(board, options.classic, options.maxMemory,
                           [&](auto& sp, memoryBudget& budget) {
                               solver<std::remove_reference_t<decltype(sp)>> s(sp, options, budget);
                               return s.run();
                           });
}

bool stepPiece(cellBoard& board, std::size_t piece, cell direction, bool classic) {
    const auto dir =
        std::find(std::begin(engine::directions), std::end(engine::directions), direction);
    if (dir == std::end(engine::directions))
        return false;
    return engine::onBoard(board, classic, 0, [&](auto& sp, memoryBudget&) {
        const engine::layout& l = sp.lay;
        const auto slot = std::find(l.slotPiece.begin(), l.slotPiece.end(), piece);
        if (slot == l.slotPiece.end())
            return false;
        auto at = sp.fresh();
        at.at = l.start;
        sp.load(at);
        std::vector<int> moved;
        if (!sp.push(at, static_cast<int>(slot - l.slotPiece.begin()),
                     static_cast<int>(dir - std::begin(engine::directions)), moved))
            return false;
        for (int q : moved)
            for (cell& c : board.pieces[l.slotPiece[q]].squares)
                c = {c.x + direction.x, c.y + direction.y};
        return true;
    });
}
