// The generator: placements, parts and distances against the published classic figures, the
// forward search from each position it keeps, and pushes that only one way undoes.
#include "generator.hpp"

#include "boardPicture.hpp"
#include "search.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

// The forward search from a kept position must find the generator's figures: the second road.
void expectSolvedAsFound(const generatedPosition& p, bool classic) {
    for (stepMetric metric : {stepMetric::steps, stepMetric::drags}) {
        searchOptions options;
        options.classic = classic;
        options.metric = metric;
        const searchResult solved = search(p.board, options);
        ASSERT_EQ(solved.end, searchEnd::solved);
        EXPECT_EQ(solved.length, metric == stepMetric::steps ? p.figures.steps : p.figures.drags);
    }
}

// Each block's cells, the blocks of one kind (here: one shape) not told apart.
std::multiset<std::vector<std::pair<int, int>>> blocksOf(const cellBoard& b, bool mirrored) {
    std::multiset<std::vector<std::pair<int, int>>> blocks;
    for (const piece& p : b.pieces) {
        if (!p.movable)
            continue;
        std::vector<std::pair<int, int>> cells;
        for (cell c : p.squares)
            cells.push_back({mirrored ? b.width - 1 - c.x : c.x, c.y});
        std::sort(cells.begin(), cells.end());
        blocks.insert(cells);
    }
    return blocks;
}

TEST(Generator, ClassicTrayHoldsThePublishedStartAndEveryPositionIsSolvedAsFound) {
    generateOptions options;
    options.classic = true;
    options.count = 6;
    options.probes = {fourByFive()};
    const generateResult result = generate(fourByFive(), options);
    ASSERT_EQ(result.end, generateEnd::done);
    EXPECT_EQ(result.placements, 65880u);
    EXPECT_EQ(result.parts, 898u);
    EXPECT_EQ(result.stranded, 0u);
    EXPECT_EQ(result.probes[0].steps, 116);
    EXPECT_EQ(result.probes[0].drags, 81);
    EXPECT_EQ(result.probes[0].part, 25955u);
    ASSERT_EQ(result.hardest.size(), 6u);
    EXPECT_EQ(result.hardest[0].figures.steps, result.hardestSteps);
    for (std::size_t i = 0; i < result.hardest.size(); ++i) {
        SCOPED_TRACE(i);
        const generatedPosition& p = result.hardest[i];
        expectSolvedAsFound(p, true);
        EXPECT_GE(p.figures.steps, result.hardest.back().figures.steps);
        EXPECT_LE(p.figures.drags, result.hardestDrags);
        // The tray is its own mirror image: no position is kept with its mirror.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(blocksOf(p.board, true), blocksOf(result.hardest[j].board, false));
    }
}

TEST(Generator, GameRulesOnTheTrayAreSolvedAsFound) {
    generateOptions options;
    options.count = 2;
    options.metric = stepMetric::drags;
    options.probes = {fourByFive()};
    const generateResult result = generate(fourByFive(), options);
    ASSERT_EQ(result.end, generateEnd::done);
    EXPECT_EQ(result.stranded, 0u);
    // Pushing makes the published start shorter than the classic 116 steps and 81 drags.
    EXPECT_LT(result.probes[0].steps, 116);
    EXPECT_LT(result.probes[0].drags, 81);
    ASSERT_EQ(result.hardest.size(), 2u);
    EXPECT_EQ(result.hardest[0].figures.drags, result.hardestDrags);
    for (const generatedPosition& p : result.hardest)
        expectSolvedAsFound(p, false);
}

// V stands beside A over B. Stepping right, V pushes both; no single step brings them back,
// since whichever block steps left pushes V but leaves the other.
TEST(Generator, PushesThatNoStepUndoesCountOneWay) {
    const std::vector<std::string> apart = {"VA..", "VB.."};
    const std::vector<std::string> pushed = {".VA.", ".VB."};
    const std::vector<std::string> apartGoal = {"va..", "vb.."};
    const std::vector<std::string> pushedGoal = {".va.", ".vb."};
    struct row {
        int line;
        std::vector<std::string> goal;
        std::vector<std::string> goalTargets;
        std::vector<std::string> from;
        bool classic;
        int steps;
        int drags;
    } rows[] = {
        {__LINE__, pushed, pushedGoal, apart, false, 1, 1},
        // Back: A steps left pushing V, then B steps left; or one drag of A round B, pushing
        // B and V from the right.
        {__LINE__, apart, apartGoal, pushed, false, 2, 1},
        {__LINE__, pushed, pushedGoal, apart, true, 3, 3},
        {__LINE__, apart, apartGoal, pushed, true, 3, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const cellBoard templ = boardPicture(r.goal, r.goalTargets);
        generateOptions options;
        options.classic = r.classic;
        options.probes = {boardPicture(r.from, r.goalTargets)};
        const generateResult result = generate(templ, options);
        ASSERT_EQ(result.end, generateEnd::done);
        EXPECT_EQ(result.probes[0].steps, r.steps);
        EXPECT_EQ(result.probes[0].drags, r.drags);
        EXPECT_EQ(result.stranded, 0u);
        searchOptions forward;
        forward.classic = r.classic;
        EXPECT_EQ(search(options.probes[0], forward).length, r.steps);
    }
}

TEST(Generator, PartsAndPlacementsOfSmallSets) {
    struct row {
        int line;
        cellBoard templ;
        std::size_t placements;
        std::size_t parts;
        int steps;
    } rows[] = {
        // Two squares alike on 2 x 2, no targets: 6 placements, one part, all solved.
        {__LINE__, boardPicture({"AB", ".."}), 6, 1, 0},
        // A car on its row only: the row of its target, 3 places, 2 steps at most.
        {__LINE__, boardPicture({"RR..", "...."}, {"..rr", "...."}, "horizontal: R"), 3, 1, 2},
        // Two blocks that never pass each other in a corridor: each order is a part; B pushes
        // A home from the far end in one step.
        {__LINE__, boardPicture({"AB."}, {"ab."}), 6, 2, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const generateResult result = generate(r.templ, generateOptions());
        EXPECT_EQ(result.placements, r.placements);
        EXPECT_EQ(result.parts, r.parts);
        EXPECT_EQ(result.hardestSteps, r.steps);
    }
}

// Parts searched by all the threads together, level by level, give what one thread gives.
TEST(Generator, PartsSearchedTogetherGiveTheSameFigures) {
    struct row {
        int line;
        cellBoard board;
        bool classic;
        std::size_t sharedPart;
    } rows[] = {
        // Its part of 25,955 placements and a few others shared.
        {__LINE__, fourByFive(), true, 1000},
        {__LINE__, fourByFive(), false, 1000},
        {__LINE__, boardPicture({"A...", "B.C.", "BDC."}, {"...a", "....", "...."}), false, 20},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        generateOptions options;
        options.classic = r.classic;
        options.count = 30;
        options.probes = {r.board};
        options.jobs = 1;
        const generateResult alone = generate(r.board, options);
        ASSERT_EQ(alone.end, generateEnd::done);
        for (std::size_t jobs : {2, 3, 8}) {
            SCOPED_TRACE(jobs);
            options.jobs = jobs;
            options.sharedPart = r.sharedPart;
            const generateResult shared = generate(r.board, options);
            ASSERT_EQ(shared.end, generateEnd::done);
            EXPECT_EQ(shared.placements, alone.placements);
            EXPECT_EQ(shared.parts, alone.parts);
            EXPECT_EQ(shared.solvableParts, alone.solvableParts);
            EXPECT_EQ(shared.stranded, alone.stranded);
            EXPECT_EQ(shared.hardestSteps, alone.hardestSteps);
            EXPECT_EQ(shared.hardestDrags, alone.hardestDrags);
            EXPECT_EQ(shared.probes[0].steps, alone.probes[0].steps);
            EXPECT_EQ(shared.probes[0].drags, alone.probes[0].drags);
            EXPECT_EQ(shared.probes[0].part, alone.probes[0].part);
            ASSERT_EQ(shared.hardest.size(), alone.hardest.size());
            for (std::size_t i = 0; i < alone.hardest.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(shared.hardest[i].figures.steps, alone.hardest[i].figures.steps);
                EXPECT_EQ(shared.hardest[i].figures.drags, alone.hardest[i].figures.drags);
                EXPECT_EQ(shared.hardest[i].figures.part, alone.hardest[i].figures.part);
                EXPECT_EQ(blocksOf(shared.hardest[i].board, false),
                          blocksOf(alone.hardest[i].board, false));
            }
        }
    }
}

TEST(Generator, StopsCleanlyAtTheMemoryLimit) {
    struct row {
        int line;
        cellBoard board;
        std::size_t maxMemory;
        generateEnd end;
        std::size_t placementBytes; // its key, owner and distances
    } rows[] = {
        // The placements' keys, owners and distances alone take 856 KB.
        {__LINE__, fourByFive(), 64 * 1024, generateEnd::tooMany, 13},
        {__LINE__, fourByFive(), 800 * 1024, generateEnd::tooMany, 13},
        {__LINE__, fourByFive(), 1024 * 1024, generateEnd::memoryLimit, 13},
        // Former bugs: counted one by one, the placements of a large open board never ended.
        // Keys of six words: 11 bits a block, five blocks a word.
        {__LINE__, openForty(), std::size_t(1) << 30, generateEnd::tooMany, 53},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        generateOptions options;
        options.maxMemory = r.maxMemory;
        const generateResult result = generate(r.board, options);
        EXPECT_EQ(result.end, r.end);
        EXPECT_LE(result.memory, options.maxMemory);
        EXPECT_TRUE(result.hardest.empty());
        if (r.end == generateEnd::tooMany) // the most the limit holds
            EXPECT_EQ(result.placements, r.maxMemory / r.placementBytes);
        else
            EXPECT_EQ(result.placements, 65880u);
        // Each kind's useful places taken as many at a time as it has blocks.
        EXPECT_GE(result.mostPlacements, static_cast<double>(result.placements));
    }
    EXPECT_DOUBLE_EQ(generate(fourByFive(), generateOptions()).mostPlacements,
                     12.0 * (16 * 15 * 14 * 13 / 24) * 15 * (20 * 19 * 18 * 17 / 24));
}

} // namespace
