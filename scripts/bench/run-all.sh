#!/bin/sh
# Builds the benchmarks in a release build and runs every one of them, each beside its reference;
# the ones that draw run under a private Xvfb server. Output goes to the terminal and to
# $build/bench-results/. Takes about fifteen minutes; run it on a machine that is otherwise idle.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUARN_BENCH_BUILD_DIR:-$root/build-release}
results=$build/bench-results

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUARN_WERROR=ON
cmake --build "$build" -j "$(nproc)"
mkdir -p "$results"

repeat="--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true"
xvfb="python3 $root/tests/withXvfb.py"

# shellcheck disable=SC2086
"$build/bench/boardBench" $repeat | tee "$results/board.txt"
# shellcheck disable=SC2086
"$build/bench/xmlBench" $repeat | tee "$results/xml.txt"
# shellcheck disable=SC2086
"$build/bench/xmlBenchGameAllocator" $repeat | tee "$results/xml-game-allocator.txt"
python3 "$root/scripts/bench/xml.py" --build "$build" | tee "$results/xml-rounds.txt"
# shellcheck disable=SC2086
$xvfb "$build/bench/drawBench" $repeat | tee "$results/draw.txt"
# The game's frames while a thousand-block chain is pushed, on 8- and 32-pixel cells.
for cell in 8 32; do
    $xvfb "$build/bench/chainBench" $cell 3
done | tee "$results/chain.txt"
# The first visit of a process is timed once per process: one benchmark a run.
for visit in BM_browserFirstFrame BM_emptyWindowFirstFrame "BM_browserRestingFrame|BM_clearedFrame|BM_copiedFrame|BM_catalogue"; do
    $xvfb "$build/bench/browserBench" --benchmark_filter="$visit"
done | tee "$results/browser.txt"
# Large catalogues, one visit a process: 5 and 200 packs with covers in turn, then the largest.
for _ in 1 2 3 4 5; do
    for packs in 5 200; do
        $xvfb "$build/bench/catalogueBench" first $packs 1 covers
    done
done | tee "$results/catalogue.txt"
$xvfb "$build/bench/catalogueBench" first 10000 1 | tee -a "$results/catalogue.txt"
$xvfb "$build/bench/catalogueBench" frames 100000 | tee -a "$results/catalogue.txt"
python3 "$root/scripts/bench/solver.py" --build "$build" | tee "$results/solver.txt"
python3 "$root/scripts/bench/idle.py" --build "$build" --threads default,2,1 | tee "$results/idle.txt"
