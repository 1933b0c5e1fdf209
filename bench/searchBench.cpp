// The search and the generator on the classic 4 x 5 puzzle and on 6 x 6 parking positions:
// times, positions a second and the tables' bytes a position, for the figures beside the public
// solvers (BENCHMARKS.md). The generator on one thread and on three, on every set of pieces of
// the tray on up to 15, and refusing a template whose placements cannot fit.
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

// Puts blocks of the given sizes on the free cells of `rows` in reading order, one letter each
// from `letter` on, backtracking until all fit.
bool fill(std::vector<std::string>& rows, const std::vector<cell>& sizes, std::size_t next,
          char letter) {
    if (next == sizes.size())
        return true;
    const cell size = sizes[next];
    for (int y = 0; y + size.y <= static_cast<int>(rows.size()); ++y)
        for (int x = 0; x + size.x <= static_cast<int>(rows[0].size()); ++x) {
            bool free = true;
            for (int dy = 0; dy < size.y; ++dy)
                for (int dx = 0; dx < size.x; ++dx)
                    free = free && rows[y + dy][x + dx] == '.';
            if (!free)
                continue;
            for (int dy = 0; dy < size.y; ++dy)
                for (int dx = 0; dx < size.x; ++dx)
                    rows[y + dy][x + dx] = letter;
            if (fill(rows, sizes, next + 1, static_cast<char>(letter + 1)))
                return true;
            for (int dy = 0; dy < size.y; ++dy)
                for (int dx = 0; dx < size.x; ++dx)
                    rows[y + dy][x + dx] = '.';
        }
    return false;
}

// Every set of pieces of the 4 x 5 tray that klotski counts: the 2 x 2 square, which must come
// down to the bottom centre, n pieces of two squares of which some lie and the others stand,
// and single squares, leaving at least two cells free.
std::vector<cellBoard> traySets() {
    std::vector<cellBoard> sets;
    for (int n = 0; n <= 7; ++n)
        for (int lying = 0; lying <= n; ++lying)
            for (int singles = 0; singles <= 14 - 2 * n; ++singles) {
                std::vector<std::string> rows(5, "...."), goal = rows;
                goal[3] = goal[4] = ".aa.";
                std::vector<cell> sizes{{2, 2}};
                sizes.insert(sizes.end(), lying, {2, 1});
                sizes.insert(sizes.end(), n - lying, {1, 2});
                sizes.insert(sizes.end(), singles, {1, 1});
                if (fill(rows, sizes, 0, 'A'))
                    sets.push_back(boardPicture(rows, goal));
            }
    return sets;
}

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

// The tray's every set of pieces, the generator on `jobs` threads (klotski's 29,334,498
// layouts in all).
void generateTraySets(benchmark::State& state) {
    const std::vector<cellBoard> sets = traySets();
    generateOptions options;
    options.classic = true;
    options.jobs = static_cast<std::size_t>(state.range(0));
    std::size_t placements = 0;
    for (auto _ : state) {
        placements = 0;
        for (const cellBoard& set : sets)
            placements += generate(set, options).placements;
    }
    state.counters["sets"] = static_cast<double>(sets.size());
    counters(state, placements);
}

// How soon generate refuses a template whose placements cannot fit in 1 GB.
void generateRefused(benchmark::State& state) {
    generateOptions options;
    options.maxMemory = std::size_t(1) << 30;
    const cellBoard board = openForty();
    for (auto _ : state)
        benchmark::DoNotOptimize(generate(board, options).end);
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
BENCHMARK(generateRefused)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(generateTraySets)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(15)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
