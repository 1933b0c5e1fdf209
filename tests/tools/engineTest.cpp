// The engine's moves backwards against its moves forwards on random small levels: a position
// comes from exactly the positions whose moves lead to it, one-way pushes included.
#include "engine.hpp"

#include "randomBoard.hpp"
#include "search.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

using key = std::vector<std::uint64_t>;

// The positions one drag back leads to, as the generator takes them: every position that one
// block's steps back lead to, one after another, the block followed by its slot in the key.
template <class S> std::set<key> dragsBack(S& sp, const key& from) {
    std::set<key> to;
    std::set<std::pair<key, int>> seen;
    std::vector<std::pair<key, int>> todo;
    for (int h = 0; h < sp.lay.slots(); ++h) {
        todo.push_back({from, h});
        seen.insert({from, h});
    }
    typename S::state at = sp.fresh();
    while (!todo.empty()) {
        const auto [here, held] = todo.back();
        todo.pop_back();
        sp.load(at, here.data());
        sp.forEachStepBack(
            at, [&](int h, int, const std::uint16_t* places, const std::uint64_t* k, bool, int) {
                if (h != held)
                    return true;
                const key next(k, k + sp.lay.words);
                if (next != from)
                    to.insert(next);
                const int slot = sp.canonicalSlot(places, h);
                if (seen.insert({next, slot}).second)
                    todo.push_back({next, slot});
                return true;
            });
    }
    return to;
}

// The positions one move leads to from a position, or those it comes from.
template <class S> std::set<key> moves(S& sp, const key& from, bool drags, bool back) {
    typename S::state at = sp.fresh();
    sp.load(at, from.data());
    std::set<key> to;
    auto add = [&](int h, int, const std::uint16_t* places, const std::uint64_t* k, bool,
                   int slot) {
        EXPECT_EQ(slot, sp.canonicalSlot(places, h));
        to.insert(key(k, k + sp.lay.words));
        return true;
    };
    if (drags && back)
        return dragsBack(sp, from);
    if (drags)
        sp.forEachDrag(at, -1, add);
    else if (back)
        sp.forEachStepBack(at, add);
    else
        sp.forEachStep(at, -1, add);
    return to;
}

TEST(Engine, MovesBackAreTheMovesForwardTurnedRound) {
    std::mt19937 random(4242);
    std::size_t checked = 0;
    std::size_t oneWay = 0;
    for (int level = 0; level < 20; ++level) {
        const cellBoard board = randomBoard(random);
        ASSERT_EQ(searchProblem(board), "");
        engine::layout l;
        ASSERT_EQ(engine::makeLayout(board, l), "");
        for (bool classic : {false, true})
            for (bool drags : {false, true}) {
                SCOPED_TRACE("level " + std::to_string(level) + (classic ? ", classic" : "") +
                             (drags ? ", drags" : ", steps"));
                memoryBudget budget(std::size_t(1) << 30);
                engine::withSpace(l, classic, budget, [&](auto& sp) {
                    key start(l.words);
                    sp.encode(l.start.data(), true, start.data());
                    // Some positions reached from the start, each checked both ways.
                    std::vector<key> todo{start};
                    std::set<key> reached{start};
                    for (std::size_t i = 0; i < todo.size() && i < 40; ++i) {
                        for (const key& q : moves(sp, todo[i], drags, false)) {
                            EXPECT_EQ(moves(sp, q, drags, true).count(todo[i]), 1u);
                            if (moves(sp, q, drags, false).count(todo[i]) == 0)
                                ++oneWay;
                            if (reached.insert(q).second)
                                todo.push_back(q);
                        }
                        for (const key& p : moves(sp, todo[i], drags, true))
                            EXPECT_EQ(moves(sp, p, drags, false).count(todo[i]), 1u);
                        ++checked;
                    }
                    return 0;
                });
            }
    }
    EXPECT_GT(checked, 2000u);
    // Pushes that no single move undoes must be among them for the test to mean much.
    EXPECT_GT(oneWay, 100u);
}

} // namespace
