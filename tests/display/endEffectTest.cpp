// The three end-of-level effects on a real window with the game's own effect files.
#include "endEffectScreen.hpp"

#include <algorithm>
#include <vector>

using endEffect::postFx;
using namespace endEffectTest;

namespace {

using effectOnBoard = boardWindow;

std::unique_ptr<postFx> loadShipped(const char* name) {
    return postFx::loadFromFile(std::string(QUARN_RUN_DIR) + "/postEffect/" + name);
}

// The quadrant colours at the quadrant centres of a picture that is the right way up.
void expectUpright(const sf::Image& picture) {
    EXPECT_EQ(nearestQuadrant(picture, width / 4, height / 4), 0);
    EXPECT_EQ(nearestQuadrant(picture, 3 * width / 4, height / 4), 1);
    EXPECT_EQ(nearestQuadrant(picture, width / 4, 3 * height / 4), 2);
    EXPECT_EQ(nearestQuadrant(picture, 3 * width / 4, 3 * height / 4), 3);
}

double blackShare(const sf::Image& picture) {
    int black = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            sf::Color c = picture.getPixel(x, y);
            black += c.r + c.g + c.b < 24;
        }
    return black / static_cast<double>(width * height);
}

double secondsSince(const sf::Clock& clock) {
    return clock.getElapsedTime().asSeconds();
}

// Summed channels, averaged over the picture.
double meanLevel(const sf::Image& picture) {
    double sum = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            sf::Color c = picture.getPixel(x, y);
            sum += c.r + c.g + c.b;
        }
    return sum / (width * height);
}

// Mean summed-channel difference of the two pictures' 4 x 4 block means: a flicker of single
// pixels, such as a dither makes, averages out and does not count as change.
double blockChange(const sf::Image& a, const sf::Image& b) {
    const unsigned block = 4;
    double sum = 0;
    for (unsigned top = 0; top < height; top += block)
        for (unsigned left = 0; left < width; left += block) {
            int red = 0, green = 0, blue = 0;
            for (unsigned y = top; y < top + block; ++y)
                for (unsigned x = left; x < left + block; ++x) {
                    sf::Color ca = a.getPixel(x, y), cb = b.getPixel(x, y);
                    red += ca.r - cb.r;
                    green += ca.g - cb.g;
                    blue += ca.b - cb.b;
                }
            sum += (std::abs(red) + std::abs(green) + std::abs(blue)) / double(block * block);
        }
    return sum / ((width / block) * (height / block));
}

// The green share of the colour in a box of the top half, 8 pixels wide: two periods of the
// checker, clear of the other borders.
double greenShare(const sf::Image& picture, unsigned left) {
    double red = 0, green = 0;
    for (unsigned y = 40; y < 80; ++y)
        for (unsigned x = left; x < left + 8; ++x) {
            sf::Color c = picture.getPixel(x, y);
            red += c.r;
            green += c.g;
        }
    return green / (red + green);
}

// How much of the top right quadrant's colour has spread into the top left's, 9 to 16 pixels
// from their border: 0 while the top left keeps its own colour there, 1 once it has the other's.
// The two colours are read in the middles of the quadrants, so a fade does not count as spread.
double greenSpread(const sf::Image& picture) {
    const double own = greenShare(picture, width / 4 - 4);
    const double other = greenShare(picture, 3 * width / 4 - 4);
    return (greenShare(picture, width / 2 - 16) - own) / (other - own);
}

} // namespace

TEST_F(effectOnBoard, WithoutItsFileAnEffectReturnsAtOnceAndLeavesTheBoard) {
    struct row {
        int line;
        void (*play)(gameWindow&);
        const char* file;
        const char* text; // nothing: the file is missing
    } rows[] = {
        {__LINE__, endEffect::cursorWaveEffect, "postEffect/cursorWave.sfx", nullptr},
        {__LINE__, endEffect::progressiveBlur, "postEffect/progressiveBlur.sfx", nullptr},
        {__LINE__, endEffect::flip3d, "postEffect/flip3d.sfx", nullptr},
        {__LINE__, endEffect::cursorWaveEffect, "postEffect/cursorWave.sfx", "texture tex\n"},
        {__LINE__, endEffect::progressiveBlur, "postEffect/progressiveBlur.sfx",
         "texture framebuffer\neffect\n{ _out = framebuffer; }\n"},
        {__LINE__, endEffect::flip3d, "postEffect/flip3d.sfx", "float t\neffect\n{ t = 1.0; }\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        scratchDirectory scratch;
        if (r.text)
            scratch.write(r.file, r.text);
        workingDirectory inside(scratch.path);
        float frameTime = window.getFrameTime();
        sf::Clock clock;
        r.play(window);
        EXPECT_LT(secondsSince(clock), 0.3);
        EXPECT_EQ(window.getFrameTime(), frameTime); // nothing was displayed
        EXPECT_EQ(meanDifference(shown(), board), 0.0);
    }
}

// A board stretched by the player past the largest texture cannot be captured: every effect
// returns at once, as without its file, and the board goes on.
TEST(effectOnHugeWindow, ReturnsAtOnce) {
    gameWindow window;
    const unsigned tall = sf::Texture::getMaximumSize() + 16;
    openCentred(window, 64, tall, "Quarn", sf::Style::Close);
    ASSERT_EQ(window.getSize(), sf::Vector2u(64, tall));
    window.clear(sf::Color::Red);
    window.display();
    EXPECT_EQ(endEffect::capture(window).getSize(), sf::Vector2u(0, 0));
    workingDirectory inside(QUARN_RUN_DIR);
    for (void (*play)(gameWindow&) :
         {endEffect::cursorWaveEffect, endEffect::progressiveBlur, endEffect::flip3d}) {
        const float frameTime = window.getFrameTime();
        sf::Clock clock;
        play(window);
        EXPECT_LT(secondsSince(clock), 0.3);
        EXPECT_EQ(window.getFrameTime(), frameTime); // nothing was displayed
    }
}

TEST_F(effectOnBoard, CursorWaveEndsOnTheBoardWhateverTheView) {
    workingDirectory inside(QUARN_RUN_DIR);
    for (sf::FloatRect view : {sf::FloatRect(0, 0, width, height), sf::FloatRect(0, 0, 160, 120),
                               sf::FloatRect(0, 0, 640, 300)}) {
        SCOPED_TRACE(view.width);
        window.setView(sf::View(view));
        sf::Clock clock;
        endEffect::cursorWaveEffect(window);
        // 1.6 s of frame times, the first of them the board's last frame.
        EXPECT_GT(secondsSince(clock), 1.5);
        // The wave has died out: the picture is back, stretched over the view, upright.
        EXPECT_LT(meanDifference(shown(), board), 1.0);
    }
}

TEST_F(effectOnBoard, CursorWaveMovesPixelsNearThePointerMost) {
    std::unique_ptr<postFx> effect = loadShipped("cursorWave.sfx");
    ASSERT_TRUE(effect);
    sf::Sprite sprite(boardTexture);
    effect->setParameter("wavesize", 10.f);
    effect->setParameter("intensity", 1.f);
    sf::Vector2f center = endEffect::waveCenter(sf::Vector2i(70, 60), window.getSize());
    effect->setParameter("center", center.x, center.y);
    effect->setTexture("tex", nullptr);
    effect->setParameter("time", 1.4f); // 0.2 s after the start
    window.draw(sprite);
    effect->draw(window);
    sf::Image frame = shown();
    double near = meanDifference(frame, board, sf::IntRect(40, 30, 60, 60));
    double far = meanDifference(frame, board, sf::IntRect(250, 180, 60, 50));
    EXPECT_GT(near, 20.0);
    EXPECT_GT(near, 4 * far);
    EXPECT_LT(far, 1.0); // and far away the picture stands as it was, upright
}

TEST_F(effectOnBoard, ProgressiveBlurSmoothsTheBoardUpright) {
    workingDirectory inside(QUARN_RUN_DIR);
    sf::Clock clock;
    endEffect::progressiveBlur(window);
    EXPECT_GT(secondsSince(clock), 3.9); // 120 frames paced at 1/30 s
    sf::Image last = shown();
    EXPECT_LT(meanNeighbourDifference(last), meanNeighbourDifference(board) / 4);
    expectUpright(last);
}

namespace {

// The shipped blur played on the board.
class blurOnBoard : public boardWindow {
protected:
    // The board, then what each displayed pass showed. A spoiling window is cleared to magenta
    // after each display, as a driver may leave its back buffer after a swap.
    std::vector<sf::Image> blurFrames(bool spoiling) {
        sf::Sprite sprite(boardTexture);
        window.clear();
        window.draw(sprite);
        std::vector<sf::Image> frames{shown()};
        endEffect::effectScreen screen;
        screen.display = [&] {
            window.display();
            frames.push_back(shown());
            if (spoiling)
                window.clear(sf::Color::Magenta);
        };
        screen.startClock = [] {};
        screen.pace = [] {}; // what a pass draws does not depend on its pace
        workingDirectory inside(QUARN_RUN_DIR);
        endEffect::progressiveBlur(window, screen);
        return frames;
    }
};

} // namespace

// What the player watches on leaving a level: the shipped blur played pass by pass. Every frame
// moves on from the one before, the blur spreads to the end, and the board dissolves into a
// dark, smooth picture, upright all along.
TEST_F(blurOnBoard, ProgressiveBlurDissolvesTheBoardOverAllItsFrames) {
    const std::vector<sf::Image> frames = blurFrames(false);
    ASSERT_EQ(frames.size(), 121u);

    // Every frame moves on from the one before by a level at least, summed over the channels.
    std::vector<double> changes; // entry n: pass n + 1 against the frame before it
    for (std::size_t pass = 1; pass < frames.size(); ++pass)
        changes.push_back(blockChange(frames[pass], frames[pass - 1]));
    auto stillest = std::min_element(changes.begin(), changes.end());
    EXPECT_GT(*stillest, 1.0) << "pass " << stillest - changes.begin() + 1;

    // The blur spreads to the end: one held up by 8-bit rounding stops at a width.
    for (std::size_t pass : {30, 60, 90, 120}) {
        SCOPED_TRACE(pass);
        EXPECT_GT(greenSpread(frames[pass]), greenSpread(frames[pass - 30]) + 0.015);
    }
    expectUpright(frames[60]);

    const sf::Image& last = frames.back();
    expectUpright(last);
    EXPECT_LT(meanLevel(last), meanLevel(board) / 4);
    // Smooth for its brightness: the fade alone would leave the board's edges in proportion.
    EXPECT_LT(meanNeighbourDifference(last) / meanLevel(last),
              meanNeighbourDifference(board) / meanLevel(board) / 4);
}

// Each pass reads the pass before from the effect's own copy, never from the window after it
// was displayed, so a driver that leaves nothing defined there shows the same frames.
TEST_F(blurOnBoard, ProgressiveBlurShowsTheSameWhateverADisplayLeavesBehind) {
    const std::vector<sf::Image> kept = blurFrames(false);
    const std::vector<sf::Image> spoilt = blurFrames(true);
    ASSERT_EQ(kept.size(), 121u);
    ASSERT_EQ(spoilt.size(), kept.size());
    for (std::size_t pass = 0; pass < kept.size(); ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(meanDifference(spoilt[pass], kept[pass]), 0.0);
    }
}

// Each source, read with its own "invert", comes out the right way up after one pass.
TEST_F(effectOnBoard, OneBlurPassKeepsEitherSourceUpright) {
    std::unique_ptr<postFx> effect = loadShipped("progressiveBlur.sfx");
    ASSERT_TRUE(effect);
    effect->setParameter("dimension", width, height);
    sf::Texture picture;
    picture.loadFromImage(endEffect::capture(window));
    effect->setTexture("framebuffer", &picture);
    effect->setParameter("invert", 1.f);
    effect->draw(window);
    sf::Image first = shown();
    expectUpright(first);
    EXPECT_LT(meanNeighbourDifference(first), meanNeighbourDifference(board));

    effect->setTexture("framebuffer", nullptr);
    effect->setParameter("invert", 0.f);
    effect->draw(window);
    sf::Image second = shown();
    expectUpright(second);
    EXPECT_LT(meanNeighbourDifference(second), meanNeighbourDifference(first));
}

TEST_F(effectOnBoard, Flip3dEndsEdgeOnOverBlack) {
    workingDirectory inside(QUARN_RUN_DIR);
    sf::Clock clock;
    endEffect::flip3d(window);
    EXPECT_GT(secondsSince(clock), 0.7); // 0.785 s of frame times, the first the board's
    EXPECT_GT(blackShare(shown()), 0.95);
}

TEST_F(effectOnBoard, Flip3dTurnsThePictureUpright) {
    std::unique_ptr<postFx> effect = loadShipped("flip3d.sfx");
    ASSERT_TRUE(effect);
    sf::Texture picture;
    picture.loadFromImage(endEffect::capture(window));
    effect->setTexture("framebuffer", &picture);
    struct row {
        int line;
        float t;
        double blackAtLeast, blackAtMost;
    } rows[] = {
        {__LINE__, 0.f, 0.0, 0.0},   // flat: the whole picture
        {__LINE__, 0.5f, 0.05, 0.5}, // turned: its far top has drawn back over black
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        window.clear(sf::Color(0, 0, 0, 0));
        effect->setParameter("t", r.t);
        effect->draw(window);
        sf::Image frame = shown();
        double black = blackShare(frame);
        EXPECT_GE(black, r.blackAtLeast);
        EXPECT_LE(black, r.blackAtMost);
        // Quadrant centres near the middle line, where the turned picture still stands.
        EXPECT_EQ(nearestQuadrant(frame, width / 4, height / 2 - 20), 0);
        EXPECT_EQ(nearestQuadrant(frame, 3 * width / 4, height / 2 - 20), 1);
        EXPECT_EQ(nearestQuadrant(frame, width / 4, height / 2 + 20), 2);
        EXPECT_EQ(nearestQuadrant(frame, 3 * width / 4, height / 2 + 20), 3);
    }
}
