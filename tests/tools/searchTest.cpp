// The solution search: published optima of classic puzzles, pushing, pass-through, dead ends.
#include "search.hpp"

#include "boardPicture.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

namespace {

// A parking lot: the car R leaves when it reaches the right edge, behind the truck T, which
// can only drive down once the car C has made room.
cellBoard parking() {
    return boardPicture({"..T...", //
                         "..T...", //
                         "RRT...", //
                         "......", //
                         "......", //
                         ".CC..."},
                        {"......", //
                         "......", //
                         "....rr", //
                         "......", //
                         "......", //
                         "......"},
                        "horizontal: R C\nvertical: T");
}

// Plays a solution with blocks that only move into empty cells; true when every step was legal
// and the end position is solved.
bool replaysClassic(cellBoard board, const std::vector<drag>& solution) {
    for (const drag& d : solution) {
        piece& held = board.pieces[d.piece];
        if (held.squares[0] != d.from)
            return false;
        for (cell s : d.steps) {
            if (!held.movable || !allowsStep(held, s.x, s.y))
                return false;
            for (cell& c : held.squares) {
                c = {c.x + s.x, c.y + s.y};
                if (!onBoard(board, c))
                    return false;
            }
            for (const piece& other : board.pieces)
                for (cell o : other.squares)
                    for (cell c : held.squares)
                        if (&other != &held && o == c && collides(held, other))
                            return false;
        }
    }
    for (const piece& p : board.pieces)
        for (std::size_t s = 0; s < p.squares.size(); ++s) {
            const std::vector<cell>& t = p.targets[s];
            if (!t.empty() && std::find(t.begin(), t.end(), p.squares[s]) == t.end())
                return false;
        }
    return true;
}

int stepCount(const std::vector<drag>& solution) {
    int n = 0;
    for (const drag& d : solution)
        n += static_cast<int>(d.steps.size());
    return n;
}

TEST(Search, ClassicPuzzlesReachTheirKnownOptimum) {
    // 116 counts one-cell moves; 81 counts a move of one piece along any path as one.
    struct row {
        int line;
        cellBoard board;
        stepMetric metric;
        int length;
    } rows[] = {
        {__LINE__, fourByFive(), stepMetric::steps, 116},
        {__LINE__, fourByFive(), stepMetric::drags, 81},
        // By hand: C one step left, T three down, R four right; each of the three must move.
        {__LINE__, parking(), stepMetric::steps, 8},
        {__LINE__, parking(), stepMetric::drags, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        ASSERT_EQ(searchProblem(r.board), "");
        searchOptions options;
        options.classic = true;
        options.metric = r.metric;
        const searchResult result = search(r.board, options);
        ASSERT_EQ(result.end, searchEnd::solved);
        EXPECT_EQ(result.length, r.length);
        EXPECT_TRUE(replaysClassic(r.board, result.solution));
        if (r.metric == stepMetric::steps)
            EXPECT_EQ(stepCount(result.solution), r.length);
        else
            EXPECT_EQ(static_cast<int>(result.solution.size()), r.length);
    }
}

TEST(Search, GameRulesAgainstClassic) {
    const cellBoard roundB = boardPicture({"A.", //
                                           "B.", //
                                           ".."},
                                          {"..", //
                                           "b.", //
                                           "a."});
    struct row {
        int line;
        cellBoard board;
        bool classic;
        stepMetric metric;
        int length;
    } rows[] = {
        // A pushes B along: two steps in one drag, where without pushing each goes alone.
        {__LINE__, boardPicture({"AB.."}, {"..ab"}), false, stepMetric::steps, 2},
        {__LINE__, boardPicture({"AB.."}, {"..ab"}), false, stepMetric::drags, 1},
        {__LINE__, boardPicture({"AB.."}, {"..ab"}), true, stepMetric::steps, 4},
        {__LINE__, boardPicture({"AB.."}, {"..ab"}), true, stepMetric::drags, 2},
        // Pushing a chain of three down a column, the last one vertical-only.
        {__LINE__, boardPicture({"A", "B", "V", "."}, {".", "a", "b", "v"}, "vertical: V"), false,
         stepMetric::steps, 1},
        // B stands in the way: A goes round it, four steps held once.
        {__LINE__, roundB, false, stepMetric::steps, 4},
        {__LINE__, roundB, false, stepMetric::drags, 1},
        // Same solidity passes through: the two swap in a corridor where nothing can pass.
        {__LINE__, boardPicture({"AB"}, {"ba"}, "solidity: A=1 B=1"), false, stepMetric::steps, 2},
        // The parking lot: a horizontal car cannot push the vertical-only truck aside.
        {__LINE__, parking(), false, stepMetric::steps, 8},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        ASSERT_EQ(searchProblem(r.board), "");
        searchOptions options;
        options.classic = r.classic;
        options.metric = r.metric;
        const searchResult result = search(r.board, options);
        ASSERT_EQ(result.end, searchEnd::solved);
        EXPECT_EQ(result.length, r.length);
    }
}

TEST(Search, LevelsWithoutSolution) {
    struct row {
        int line;
        cellBoard board;
        std::size_t positions;
    } rows[] = {
        // Nothing passes a block of solidity 0: the order in a corridor never changes.
        {__LINE__, boardPicture({"AB."}, {"ba."}), 3},
        // The chain ends on a wall, and A has nowhere else to go.
        {__LINE__, boardPicture({"AB#."}, {".a#."}), 1},
        // A vertical-only block cannot be pushed sideways, nor move on a single row.
        {__LINE__, boardPicture({"AV."}, {".a."}, "vertical: V"), 1},
        // A horizontal-only block whose target is on another row.
        {__LINE__, boardPicture({"H.", ".."}, {"..", ".h"}, "horizontal: H"), 2},
        // A fixed block off its target: nothing is searched.
        {__LINE__, boardPicture({"A.F"}, {"f.."}, "fixed: F"), 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        ASSERT_EQ(searchProblem(r.board), "");
        const searchResult result = search(r.board, searchOptions());
        EXPECT_EQ(result.end, searchEnd::unsolvable);
        EXPECT_EQ(result.positions, r.positions);
        EXPECT_TRUE(result.solution.empty());
    }
}

TEST(Search, IdenticalPiecesAreStoredOnce) {
    struct row {
        int line;
        cellBoard board;
        std::size_t positions;
    } rows[] = {
        // Two squares on four cells: 6 ways when they are alike, 12 when their targets differ.
        {__LINE__, boardPicture({"AB", ".."}), 6},
        {__LINE__, boardPicture({"AB", ".."}, {"a.", ".b"}), 12},
        // Alike but for their solidity.
        {__LINE__, boardPicture({"AB", ".."}, {}, "solidity: A=2"), 12},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        searchOptions options;
        options.wholeSpace = true;
        EXPECT_EQ(search(r.board, options).positions, r.positions);
    }
}

TEST(Search, StopsAtTheStateLimit) {
    searchOptions options;
    options.maxStates = 100;
    options.classic = true;
    const searchResult result = search(fourByFive(), options);
    EXPECT_EQ(result.end, searchEnd::stateLimit);
    EXPECT_EQ(result.positions, 100u);
    EXPECT_TRUE(result.solution.empty());
}

// An open board with many blocks: every step of every block is a new position, and each
// position is large.
cellBoard crowdedOpenBoard() {
    cellBoard board;
    board.width = 60;
    board.height = 40;
    for (int y = 0; y < 40; y += 2)
        for (int x = 0; x < 60; x += 2) {
            piece p;
            p.squares.push_back({x, y});
            p.targets.emplace_back();
            board.pieces.push_back(p);
        }
    board.pieces[0].targets[0].push_back({59, 39});
    return board;
}

TEST(Search, StopsBeforeItsTablesPassTheMemoryLimit) {
    searchOptions options;
    options.maxMemory = 16 << 20;
    const searchResult result = search(crowdedOpenBoard(), options);
    EXPECT_EQ(result.end, searchEnd::memoryLimit);
    EXPECT_GT(result.positions, 1000u);
    options.maxMemory *= 4;
    EXPECT_GT(search(crowdedOpenBoard(), options).positions, 2 * result.positions);
}

// With no limit of its own, the search runs until an allocation fails: that is its memory limit
// too, never an abort. Run in a child whose address space ends 64 MB past what it maps already.
int exitOfASearchOutOfAddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line) && line.rfind("VmSize:", 0) != 0) {
    }
    const rlim_t most = std::stoull(line.substr(7)) * 1024 + (64 << 20);
    const rlimit limit{most, most};
    setrlimit(RLIMIT_AS, &limit);
    const searchResult result = search(crowdedOpenBoard(), searchOptions());
    return result.end == searchEnd::memoryLimit && result.positions > 1000 ? 0 : 1;
}

TEST(Search, AFailedAllocationStopsAtTheMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps more than any address-space limit allows";
#endif
    EXPECT_EXIT(std::exit(exitOfASearchOutOfAddressSpace()), testing::ExitedWithCode(0), "");
}

TEST(Search, AlreadySolvedNeedsNoMove) {
    const searchResult result = search(boardPicture({"A."}, {"a."}), searchOptions());
    EXPECT_EQ(result.end, searchEnd::solved);
    EXPECT_EQ(result.length, 0);
    EXPECT_TRUE(result.solution.empty());
}

TEST(Search, ReportsProgressByDepth) {
    std::vector<int> depths;
    searchOptions options;
    options.onDepth = [&](int depth, std::size_t) { depths.push_back(depth); };
    EXPECT_EQ(search(boardPicture({"A..."}, {"...a"}), options).length, 3);
    EXPECT_EQ(depths, (std::vector<int>{1, 2}));
}

TEST(SearchProblem, RefusesWhatTheSearchCannotModel) {
    struct row {
        int line;
        cellBoard board;
        std::string problem;
    } rows[] = {
        {__LINE__, boardPicture({"#."}), "no block can be moved"},
        {__LINE__, boardPicture({"A."}), ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(searchProblem(r.board), r.problem);
    }
    cellBoard off = boardPicture({"A."});
    off.pieces[0].squares[0] = {2, 0};
    EXPECT_EQ(searchProblem(off), "block 1 has a square off the board at (2, 0)");
    cellBoard twice = boardPicture({"AA"});
    twice.pieces[0].squares[1] = {0, 0};
    EXPECT_EQ(searchProblem(twice), "block 1 has two squares on (0, 0)");
    cellBoard overlap = boardPicture({"AB"});
    overlap.pieces[1].squares[0] = {0, 0};
    EXPECT_EQ(searchProblem(overlap), "block 1 and block 2 overlap at (0, 0)");
    cellBoard passing = boardPicture({"AB"}, {}, "solidity: A=4 B=4");
    passing.pieces[1].squares[0] = {0, 0};
    EXPECT_EQ(searchProblem(passing), "");
}

} // namespace
