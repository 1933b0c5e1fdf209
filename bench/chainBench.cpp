// The game's frames while the tip of a thousand-block chain is dragged: the play, the drawing and
// the display of each frame on a real window, timed in CPU of the whole process (the driver's
// drawing threads included). Needs a display.
//
//     chainBench [CELL] [ROUNDS]
#include "chainLevel.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <streambuf>
#include <vector>

namespace {

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct discard : std::streambuf {
    int overflow(int c) override { return c; }
};

struct frameCost {
    double play, frame; // CPU seconds: the play alone, and everything the frame cost
    bool pulled;        // a frame in which the pointer pulled the tip on
};

// Presses the tip, pulls it right in jumps of 60 pixels a frame until the chain stands against
// the wall, holds it there a few frames and lets go.
std::vector<frameCost> dragTip(int cell, gameWindow& window) {
    chainBoard board(cell);
    board.level.screenSeetle(window);
    discard sink;
    std::ostream cellReport(&sink);
    std::vector<frameCost> costs;
    const int room = (chainBoard::columns - 2 - chainBoard::coneColumns) * cell;
    const int pulls = room / 26 + 3;
    sf::Clock pace;
    for (int f = -3; f < pulls + 5; f++) {
        const double frameStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        frameInput input = readFrameInput(window);
        const int pulled = std::clamp(f, 0, pulls) * 60;
        input.pointerX = (board.tipX() + pulled) * input.windowWidth / (chainBoard::columns * cell);
        input.pointerY = board.tipY() * input.windowHeight / (chainBoard::rows * cell);
        input.mouseDown = f >= 0 && f < pulls + 4;
        const double playStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        board.level.play(input, cellReport);
        const double played = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - playStart;
        board.level.draw(window);
        paceFrame(pace);
        costs.push_back(
            {played, cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - frameStart, f > 0 && f <= pulls});
    }
    const carre& tip = std::next(board.level.blocks.begin())->carres.front();
    if (tip.x != (1 + chainBoard::columns - 2 - chainBoard::coneColumns) * cell)
        std::fprintf(stderr, "the chain did not reach the wall: the tip stands at %d\n", tip.x);
    return costs;
}

} // namespace

int main(int argc, char** argv) {
    const int cell = argc > 1 ? std::atoi(argv[1]) : 8;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (cell < 1 || cell > 64 || rounds < 1) {
        std::fprintf(stderr, "usage: chainBench [CELL 1-64] [ROUNDS]\n");
        return 2;
    }
    gameWindow window;
    for (int r = 0; r < rounds; r++) {
        std::vector<frameCost> costs = dragTip(cell, window);
        // The frames that pull the tip, from the first pull to the one against the wall; the
        // window's first frame, which packs the pictures, is not one of them.
        double worstPlay = 0, worstFrame = 0;
        std::vector<double> frames;
        for (const frameCost& c : costs) {
            if (!c.pulled)
                continue;
            worstPlay = std::max(worstPlay, c.play);
            worstFrame = std::max(worstFrame, c.frame);
            frames.push_back(c.frame);
        }
        std::sort(frames.begin(), frames.end());
        std::printf("cell %d round %d: %zu pulling frames, worst %.2f ms (%.1f %% of the budget), "
                    "median %.2f ms; worst play %.3f ms\n",
                    cell, r + 1, frames.size(), 1e3 * worstFrame, 100 * worstFrame * 30,
                    1e3 * frames[frames.size() / 2], 1e3 * worstPlay);
        std::printf("  every frame, play / whole in ms:");
        for (const frameCost& c : costs)
            std::printf(" %.2f/%.2f", 1e3 * c.play, 1e3 * c.frame);
        std::printf("\n");
    }
}
