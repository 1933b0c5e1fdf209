// The effects' frame loops driven by made-up frame times, and the cursor wave's centre.
#include "endEffect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A screen whose displayed frames last as long as the test says. Entry i is the frame time seen
// before display i (entry 0 is the board's last frame); the last entry repeats. Calls are logged
// one letter each: c clear, s start the clock, f draw, d display, p pace.
struct fakeScreen {
    explicit fakeScreen(std::vector<float> times) : frameTimes(std::move(times)) {}

    std::vector<float> frameTimes;
    std::size_t displays = 0;
    std::string log;
    std::vector<float> values; // what each drawn frame was given

    endEffect::effectScreen hooks() {
        endEffect::effectScreen screen;
        screen.frameTime = [this] { return frameTimes[std::min(displays, frameTimes.size() - 1)]; };
        screen.clear = [this] { log += 'c'; };
        screen.display = [this] {
            log += 'd';
            ++displays;
        };
        screen.startClock = [this] { log += 's'; };
        screen.pace = [this] { log += 'p'; };
        return screen;
    }
    void draw(float value) {
        log += 'f';
        values.push_back(value);
    }
};

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

const float thirtieth = 1.f / 30;

} // namespace

// The wave's "time" runs down from 1.6 by the frame times, unpaced and never cleared; the flip's
// "t" is twice the summed frame times, each frame cleared and paced.
TEST(TimedEffectLoops, LastAsLongAsTheirFrameTimesSay) {
    using loop = void (*)(const endEffect::effectScreen&, const std::function<void(float)>&);
    const loop wave = endEffect::cursorWaveLoop, flip = endEffect::flip3dLoop;
    struct row {
        int line;
        loop play;
        std::vector<float> frameTimes;
        std::size_t frames;
        float first, last;
    } rows[] = {
        {__LINE__, wave, {thirtieth}, 49, 1.5667f, -0.0333f},
        {__LINE__, wave, {1.6f}, 1, 0.f, 0.f},
        {__LINE__, wave, {2.5f}, 1, -0.9f, -0.9f},
        // The first frame time is the board's last frame.
        {__LINE__, wave, {0.05f, thirtieth}, 48, 1.55f, -0.0167f},
        {__LINE__, wave, {0.f, 0.5f}, 5, 1.6f, -0.4f},
        {__LINE__, flip, {thirtieth}, 24, 0.0667f, 1.6f},
        {__LINE__, flip, {0.7853751f}, 1, 1.5707502f, 1.5707502f},
        {__LINE__, flip, {2.f}, 1, 4.f, 4.f},
        {__LINE__, flip, {0.1f, 0.5f}, 3, 0.2f, 2.2f},
        // The float nearest 0.785375 lies just below the bound held in double precision.
        {__LINE__, flip, {0.785375f}, 2, 1.57075f, 3.1415f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        fakeScreen screen(r.frameTimes);
        r.play(screen.hooks(), [&](float value) { screen.draw(value); });
        ASSERT_EQ(screen.values.size(), r.frames);
        EXPECT_NEAR(screen.values.front(), r.first, 1e-4);
        EXPECT_NEAR(screen.values.back(), r.last, 1e-4);
        EXPECT_EQ(screen.log,
                  r.play == wave ? repeat("fd", r.frames) : "s" + repeat("cfdp", r.frames));
    }
}

TEST(ProgressiveBlurLoop, DisplaysAHundredAndTwentyFramesAfterAHiddenPass) {
    // Slow frames change nothing: the length is a count of frames.
    fakeScreen screen({0.25f});
    endEffect::progressiveBlurLoop(screen.hooks(),
                                   [&](int pass) { screen.draw(static_cast<float>(pass)); });
    EXPECT_EQ(screen.log, "fs" + repeat("fdp", 120));
    ASSERT_EQ(screen.values.size(), 121u);
    for (std::size_t pass = 0; pass < screen.values.size(); ++pass)
        EXPECT_EQ(screen.values[pass], static_cast<float>(pass));
}

TEST(WaveCenter, TurnsTheCursorIntoEffectCoordinates) {
    struct row {
        int line;
        sf::Vector2i cursor;
        sf::Vector2u size;
        sf::Vector2f expected;
    } rows[] = {
        {__LINE__, {0, 0}, {320, 240}, {0.f, 1.f}}, // top-left pixel
        {__LINE__, {160, 120}, {320, 240}, {0.5f, 0.5f}},
        {__LINE__, {320, 240}, {320, 240}, {1.f, 0.f}},
        {__LINE__, {-32, 480}, {320, 240}, {-0.1f, -1.f}}, // outside: unclamped
        {__LINE__, {400, -24}, {320, 240}, {1.25f, 1.1f}},
        {__LINE__, {100, 50}, {200, 400}, {0.5f, 0.875f}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        sf::Vector2f center = endEffect::waveCenter(r.cursor, r.size);
        EXPECT_FLOAT_EQ(center.x, r.expected.x);
        EXPECT_FLOAT_EQ(center.y, r.expected.y);
    }
}
