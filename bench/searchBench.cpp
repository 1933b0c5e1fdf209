// Time to search the whole reachable space of the 4 x 5 puzzle, and positions per second.
#include "search.hpp"

#include "boardPicture.hpp"

#include <benchmark/benchmark.h>

namespace {

void wholeSpace(benchmark::State& state, stepMetric metric, bool classic) {
    const cellBoard board = fourByFive();
    searchOptions options;
    options.metric = metric;
    options.classic = classic;
    options.wholeSpace = true;
    std::size_t positions = 0;
    for (auto _ : state) {
        const searchResult result = search(board, options);
        positions = result.positions;
        benchmark::DoNotOptimize(result.length);
    }
    state.counters["positions"] = static_cast<double>(positions);
    state.counters["positions/s"] = benchmark::Counter(
        static_cast<double>(positions), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(wholeSpace, classicSteps, stepMetric::steps, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeSpace, classicDrags, stepMetric::drags, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeSpace, pushingSteps, stepMetric::steps, false)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
