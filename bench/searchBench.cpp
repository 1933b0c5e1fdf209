// The search and the generator on the classic 4 x 5 puzzle and on 6 x 6 parking positions:
// times, positions a second and the tables' bytes a position, for the figures beside the public
// solvers (BENCHMARKS.md). The generator on one thread and on three.
#include "generator.hpp"
#include "search.hpp"

#include "boardPicture.hpp"

#include <benchmark/benchmark.h>

namespace {

// A 6 x 6 parking position in the 36-letter notation of the Rush Hour solvers: row by row, '.'
// empty, a letter a vehicle, 'A' the one that leaves by the right end of the third row.
cellBoard parking(const std::string& cells) {
    std::vector<std::string> rows, goal(6, "......");
    for (int y = 0; y < 6; ++y)
        rows.push_back(cells.substr(6 * y, 6));
    goal[2] = "....aa";
    std::string across = "horizontal:", upDown = "vertical:";
    for (char c = 'A'; c <= 'Z'; ++c) {
        const std::size_t at = cells.find(c);
        if (at != std::string::npos)
            (at + 1 < cells.size() && cells[at + 1] == c ? across : upDown) += std::string(" ") + c;
    }
    return boardPicture(rows, goal, across + "\n" + upDown);
}

// Two of the hardest 6 x 6 clusters: 541,934 and 278,666 positions.
const char* const bigCluster = "BB.C...D.CEE.DAAFGH.IIFGH.JKK.LLJ...";
const char* const deepCluster = "B..CDDBEEC.F.G.AAF.GHHIJKKL.IJ..L.MM";

void counters(benchmark::State& state, std::size_t positions) {
    state.counters["positions"] = static_cast<double>(positions);
    state.counters["positions/s"] = benchmark::Counter(
        static_cast<double>(positions), benchmark::Counter::kIsIterationInvariantRate);
}

void solve(benchmark::State& state, cellBoard board, stepMetric metric, bool classic,
           bool wholeSpace) {
    searchOptions options;
    options.metric = metric;
    options.classic = classic;
    options.wholeSpace = wholeSpace;
    std::size_t positions = 0;
    std::size_t memory = 0;
    for (auto _ : state) {
        const searchResult result = search(board, options);
        positions = result.positions;
        memory = result.memory;
        benchmark::DoNotOptimize(result.length);
    }
    counters(state, positions);
    // The most the tables held, their growth included.
    state.counters["bytes/position"] = static_cast<double>(memory) / static_cast<double>(positions);
}

void generateAll(benchmark::State& state, bool classic, std::size_t jobs) {
    generateOptions options;
    options.classic = classic;
    options.jobs = jobs;
    std::size_t placements = 0;
    for (auto _ : state) {
        const generateResult result = generate(fourByFive(), options);
        placements = result.placements;
        benchmark::DoNotOptimize(result.hardestSteps);
    }
    counters(state, placements);
}

BENCHMARK_CAPTURE(solve, trayStartDrags, fourByFive(), stepMetric::drags, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, trayStartSteps, fourByFive(), stepMetric::steps, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, trayWholeDrags, fourByFive(), stepMetric::drags, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, trayWholeSteps, fourByFive(), stepMetric::steps, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, trayWholePushingSteps, fourByFive(), stepMetric::steps, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, parkingBigDrags, parking(bigCluster), stepMetric::drags, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, parkingDeepDrags, parking(deepCluster), stepMetric::drags, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, parkingBigWholeDrags, parking(bigCluster), stepMetric::drags, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solve, parkingBigWholeSteps, parking(bigCluster), stepMetric::steps, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(generateAll, trayClassic, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(generateAll, trayPushing, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(generateAll, trayClassicThreeJobs, true, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(generateAll, trayPushingThreeJobs, false, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
