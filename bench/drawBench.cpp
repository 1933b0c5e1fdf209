// Drawing a crowded board under the display's OpenGL: the board's own draw against drawing
// square by square, and against a frame that only clears and displays. Needs a display.
#include "boardPictures.hpp"
#include "generatedLevels.hpp"
#include "niveau.hpp"

#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

const int cell = 32;
const int columns = 40;
const int rows = 25;
const double frameBudget = 1.0 / 30;

// 40 x 25 cells of 32 pixels, every cell under a square: 200 blocks of five squares in a row,
// with a background and a foreground picture. Every other block stands half a cell off its
// start, so the pieces show the picture they carry rather than the one under them.
struct crowdedBoard {
    crowdedBoard() {
        level.casex = columns;
        level.casey = rows;
        paintPictures(level, columns * cell, rows * cell);
        for (int row = 0; row < rows; row++) {
            for (int column = 0; column < columns; column += 5) {
                block& b = level.blocks.emplace_back();
                for (int k = 0; k < 5; k++) {
                    carre c((column + k) * cell, row * cell, cell, cell);
                    b.addCarre(c);
                }
            }
        }
        bool shifted = false;
        for (block& b : level.blocks) {
            b.chargerImg(level.foreground);
            if (shifted)
                b.move(cell / 2, cell / 2);
            shifted = !shifted;
        }
    }

    niveau level;
};

// One window for every benchmark: opening one costs far more than the frames measured.
gameWindow* sharedWindow() {
    static std::unique_ptr<gameWindow> window;
    if (!window) {
        window = std::make_unique<gameWindow>(sf::VideoMode(columns * cell, rows * cell, 32),
                                              "drawBench", sf::Style::None,
                                              sf::ContextSettings(24, 8, 0));
    }
    return window.get();
}

// The frame as drawn before batching: every square a sprite with its own texture.
void drawSquareBySquare(niveau& level, gameWindow& window) {
    window.clear(sf::Color(0, 0, 0, 255));
    window.draw(level.backgroundSprite);
    for (block& b : level.blocks)
        b.draw(window);
    window.display();
}

void reportFrames(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["squares"] = 1000;
}

template <class drawFrame> void measureFrames(benchmark::State& state, drawFrame frame) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    gameWindow& window = *sharedWindow();
    crowdedBoard board;
    // The window at the board's size, whatever an earlier benchmark left.
    board.level.screenSeetle(window);
    // The first frames make the textures; they are not what a frame of play costs.
    for (int i = 0; i < 3; i++) {
        frame(board.level, window);
        glFinish();
    }
    for (auto _ : state) {
        frame(board.level, window);
        glFinish();
    }
    reportFrames(state);
}

void BM_boardDraw(benchmark::State& state) {
    // Drawn every time, as while a block moves: a board at rest shows its kept frame instead.
    measureFrames(state, [](niveau& level, gameWindow& window) {
        window.redrawNext();
        level.draw(window);
    });
}
BENCHMARK(BM_boardDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_squareBySquare(benchmark::State& state) {
    measureFrames(state, [](niveau& level, gameWindow& window) {
        // The background's texture is made by the board's own first draw.
        static bool first = true;
        if (first)
            level.draw(window);
        first = false;
        drawSquareBySquare(level, window);
    });
}
BENCHMARK(BM_squareBySquare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The least a frame of this size costs: clear and display.
void BM_clearAndDisplay(benchmark::State& state) {
    measureFrames(state, [](niveau&, gameWindow& window) {
        window.clear(sf::Color(0, 0, 0, 255));
        window.display();
    });
}
BENCHMARK(BM_clearAndDisplay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// From a loaded board to its first frame on screen: what the pictures' upload costs.
void BM_firstFrame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    gameWindow& window = *sharedWindow();
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<crowdedBoard>();
        board->level.screenSeetle(window);
        state.ResumeTiming();
        board->level.draw(window);
        glFinish();
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_firstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// From a level directory to its first frame on screen: loading, the board's window and the first
// draw, which packs the squares' pictures.
void BM_playableBoard(benchmark::State& state, bool withForeground) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    gameWindow& window = *sharedWindow();
    const std::string& dir = generated().level(static_cast<int>(state.range(0)), withForeground);
    for (auto _ : state) {
        auto level = std::make_unique<niveau>();
        level->load(dir);
        level->screenSeetle(window);
        level->draw(window);
        glFinish();
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_playableBoard, foreground2048, true)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_playableBoard, noForeground, false)
    ->Arg(tenMegabytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
