// Board benchmarks: the heaviest drag frame on a crowded board, a frame pushing a thousand blocks,
// and loading a large level.
#include "chainLevel.hpp"
#include "generatedLevels.hpp"
#include "niveau.hpp"
#include "xml.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int cell = 32;
const double frameBudget = 1.0 / 30;

block& addBlock(niveau& level, int column, int row, bool movable) {
    level.blocks.emplace_back();
    block& b = level.blocks.back();
    b.setMovable(movable);
    carre c(column * cell, row * cell, cell, cell);
    b.addCarre(c);
    return b;
}

// A board 40 cells high walled all round, with `movable` blocks. The held block stands at a
// corner of an L: 30 blocks in a row to its right and 30 in a column below it, each ending
// 13 pixels short of a wall. Pulled right and 13 pixels down, one frame pushes the row 13
// pixels, fails once against the wall with the whole row, then pushes the column 13 pixels:
// 26 successful attempts that each move 31 blocks, and a failed one. The other blocks fill
// columns from the 37th on, as many as they need, away from the L.
struct crowdedBoard {
    explicit crowdedBoard(int movable) {
        const int fillers = std::max(0, movable - 61);
        level.casex = std::max(64, 36 + (fillers + 37) / 38 + 1);
        level.casey = 40;
        level.blocks.emplace_back();
        block& walls = level.blocks.back();
        walls.setMovable(false);
        for (int column = 0; column < level.casex; column++) {
            for (int row = 0; row < level.casey; row++) {
                if (column == 0 || row == 0 || column == level.casex - 1 ||
                    row == level.casey - 1) {
                    carre c(column * cell, row * cell, cell, cell);
                    walls.addCarre(c);
                }
            }
        }
        carre rowStop(33 * cell + 13, 2 * cell, cell, cell);
        walls.addCarre(rowStop);
        carre columnStop(2 * cell, 33 * cell + 13, cell, cell);
        walls.addCarre(columnStop);

        held = &addBlock(level, 2, 2, true);
        int placed = 1;
        for (int i = 3; i <= 32; i++) {
            addBlock(level, i, 2, true);
            addBlock(level, 2, i, true);
            placed += 2;
        }
        for (int column = 36; column < level.casex - 1 && placed < movable; column++) {
            for (int row = 1; row < level.casey - 1 && placed < movable; row++) {
                addBlock(level, column, row, true);
                placed++;
            }
        }
        for (block& b : level.blocks) {
            for (carre& c : b.carres)
                start.push_back({c.x, c.y});
        }
        input.mouseDown = true;
        input.windowWidth = level.casex * cell;
        input.windowHeight = level.casey * cell;
        input.pointerX = 2 * cell + 16 + 100;
        input.pointerY = 2 * cell + 16 + 13;
    }

    // Back to the start, holding the corner block by its middle.
    void reset() {
        auto place = start.begin();
        for (block& b : level.blocks) {
            for (carre& c : b.carres) {
                c.x = place->first;
                c.y = place->second;
                ++place;
            }
        }
        level.dragging = true;
        level.mouseWasDown = true;
        level.selected = held;
        level.anchorX = 2 * cell + 16;
        level.anchorY = 2 * cell + 16;
    }

    niveau level;
    block* held;
    std::vector<std::pair<int, int>> start;
    frameInput input;
};

struct discard : std::streambuf {
    int overflow(int c) override { return c; }
};

void BM_worstDragFrame(benchmark::State& state) {
    crowdedBoard board(static_cast<int>(state.range(0)));
    discard sink;
    std::ostream cellReport(&sink);
    board.reset();
    board.level.play(board.input, cellReport);
    const carre& corner = board.held->carres.front();
    const carre& rowEnd = std::next(board.level.blocks.begin(), 60)->carres.front();
    const carre& columnEnd = std::next(board.level.blocks.begin(), 61)->carres.front();
    if (corner.x != 2 * cell + 13 || corner.y != 2 * cell + 13 || rowEnd.x != 32 * cell + 13 ||
        columnEnd.y != 32 * cell + 13) {
        state.SkipWithError("the frame did not push the row and the column 13 pixels each");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        board.level.play(board.input, cellReport);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["movable"] = static_cast<double>(board.level.blocks.size() - 1);
    // The share of a 30-per-second frame, in percent.
    state.counters["budget%"] =
        100 * seconds / static_cast<double>(state.iterations()) / frameBudget;
}
BENCHMARK(BM_worstDragFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The tip of chainBoard's cone pulled 60 pixels right from where it stands: 26 steps, each
// pushing all 990 dominoes, on cells of the given size. The play alone, without drawing. With a
// second argument of 1, pulled as far down too: the steps then go right and down in turn, and
// every step right pushes the cone anew.
void BM_chainPushFrame(benchmark::State& state) {
    const int cell = static_cast<int>(state.range(0));
    const bool diagonal = state.range(1) != 0;
    chainBoard board(cell);
    discard sink;
    std::ostream cellReport(&sink);
    std::vector<std::pair<int, int>> start;
    for (const block& b : board.level.blocks)
        start.emplace_back(b.carres.front().x, b.carres.front().y);
    frameInput input;
    input.windowWidth = chainBoard::columns * cell;
    input.windowHeight = chainBoard::rows * cell;
    input.mouseDown = true;
    input.pointerX = board.tipX();
    input.pointerY = board.tipY();
    const auto reset = [&] {
        auto place = start.begin();
        for (block& b : board.level.blocks) {
            b.move(place->first - b.carres.front().x, place->second - b.carres.front().y);
            ++place;
        }
        board.level.dragging = false;
        board.level.mouseWasDown = false;
        input.pointerX = board.tipX();
        input.pointerY = board.tipY();
        board.level.play(input, cellReport); // the press holds the tip
        input.pointerX = board.tipX() + 60;
        input.pointerY = board.tipY() + (diagonal ? 60 : 0);
    };
    reset();
    board.level.play(input, cellReport);
    const block& last = board.level.blocks.back();
    const block& widest = *std::prev(board.level.blocks.end(), chainBoard::singles + 1);
    const int across = diagonal ? 13 : 26;
    if (board.level.anchorX != board.tipX() + across ||
        widest.carres.front().x != (chainBoard::coneColumns * cell) + across ||
        last.carres.front().x != start.back().first) {
        state.SkipWithError("the frame did not push the whole cone as far as it is pulled");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        auto begin = std::chrono::steady_clock::now();
        board.level.play(input, cellReport);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["pushed"] = chainBoard::coneColumns * (chainBoard::coneColumns + 1) / 2;
    state.counters["budget%"] =
        100 * seconds / static_cast<double>(state.iterations()) / frameBudget;
}
BENCHMARK(BM_chainPushFrame)
    ->Args({8, 0})
    ->Args({16, 0})
    ->Args({32, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMicrosecond);

void reportFile(benchmark::State& state, const std::string& dir) {
    state.counters["squares"] = static_cast<double>(state.range(0));
    state.counters["xmlMB"] = static_cast<double>(fs::file_size(dir + "/level.xml")) / (1 << 20);
}

// From a level directory to a board ready to play: everything but the window. Destroying the
// board is left out of the timing.
void BM_loadLevel(benchmark::State& state, bool withForeground) {
    const std::string& dir = generated().level(static_cast<int>(state.range(0)), withForeground);
    for (auto _ : state) {
        auto level = std::make_unique<niveau>();
        level->load(dir);
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    reportFile(state, dir);
}

// The two parts of a load that no loader can skip, for reference: decoding the foreground and
// reading the description into its tree.
void BM_decodeForeground(benchmark::State& state) {
    const std::string& dir = generated().level(1250, true);
    for (auto _ : state) {
        sf::Image picture;
        benchmark::DoNotOptimize(loadPicture(dir + "/front.png", picture));
    }
}

void BM_readDescription(benchmark::State& state) {
    const std::string& dir = generated().level(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        xml::item document;
        document.load(dir + "/level.xml");
        benchmark::DoNotOptimize(document.subItemList.size());
    }
    reportFile(state, dir);
}

BENCHMARK_CAPTURE(BM_loadLevel, foreground2048, true)
    ->Arg(1250)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_loadLevel, noForeground, false)
    ->Arg(1250)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(tenMegabytes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decodeForeground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readDescription)->Arg(5000)->Arg(tenMegabytes)->Unit(benchmark::kMillisecond);

} // namespace
