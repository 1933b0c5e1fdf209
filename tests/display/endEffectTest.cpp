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
        const scratchDir scratch;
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

namespace {

// Pictures of one colour, as dark and as pale as the themes' floors: the ripple moves nothing on
// them, so all that changes there is the light.
sf::Image flatPicture(sf::Color colour) {
    sf::Image picture;
    picture.create(width, height, colour);
    return picture;
}

const sf::Color darkFloor(30, 32, 38), paleFloor(236, 234, 226);

// The shipped wave played over pictures of the test's choice.
class waveOverPictures : public boardWindow {
protected:
    void SetUp() override {
        boardWindow::SetUp();
        effect = loadShipped("cursorWave.sfx");
        ASSERT_TRUE(effect);
        effect->setParameter("wavesize", 10.f);
        effect->setParameter("intensity", 1.f);
    }

    // The frame that shows "time" seconds left, the pointer at `cursor`.
    sf::Image frame(const sf::Image& picture, sf::Vector2i cursor, float time) {
        sf::Texture texture;
        texture.loadFromImage(picture);
        const sf::Vector2f center = endEffect::waveCenter(cursor, window.getSize());
        effect->setParameter("center", center.x, center.y);
        effect->setTexture("tex", nullptr);
        effect->setParameter("time", time);
        window.clear();
        window.draw(sf::Sprite(texture));
        effect->draw(window);
        return shown();
    }

    std::unique_ptr<postFx> effect;
};

const int ringWidth = 4;

// The mean summed-channel difference of two pictures in each ring of `ringWidth` pixels around
// `cursor`, from the pointer out.
std::vector<double> changeByRing(const sf::Image& a, const sf::Image& b, sf::Vector2i cursor) {
    std::vector<double> sum, count;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const double dx = double(x) - cursor.x, dy = double(y) - cursor.y;
            const auto ring = static_cast<std::size_t>(std::hypot(dx, dy) / ringWidth);
            if (ring >= sum.size()) {
                sum.resize(ring + 1);
                count.resize(ring + 1);
            }
            sum[ring] += channelDifference(a.getPixel(x, y), b.getPixel(x, y));
            ++count[ring];
        }
    for (std::size_t ring = 0; ring < sum.size(); ++ring)
        sum[ring] /= count[ring];
    return sum;
}

// The outermost ring that changed; 0 when none did.
std::size_t lastChanged(const std::vector<double>& rings) {
    for (std::size_t ring = rings.size(); ring-- > 0;)
        if (rings[ring] > 1)
            return ring;
    return 0;
}

double strongest(const std::vector<double>& rings) {
    return *std::max_element(rings.begin(), rings.end());
}

} // namespace

// The win's light rides the ripple: on a dark floor and on a pale one alike, it reaches as far
// as the ripple reaches, its brightest ring lies at the ripple's front, and both spread out
// with the wave's time.
TEST_F(waveOverPictures, CursorWaveLightRidesTheFrontOfTheRipple) {
    const sf::Vector2i corner(0, height - 1); // the rings spread over the whole window
    std::size_t frontBefore = 0;
    for (float time : {1.5f, 1.3f, 1.1f, 0.9f}) {
        SCOPED_TRACE(time);
        const std::size_t ripple =
            lastChanged(changeByRing(frame(board, corner, time), board, corner));
        EXPECT_GT(ripple, frontBefore) << "the ripple spreads";
        frontBefore = ripple;
        for (sf::Color floor : {darkFloor, paleFloor}) {
            SCOPED_TRACE(floor.r);
            const sf::Image flat = flatPicture(floor);
            const std::vector<double> light = changeByRing(frame(flat, corner, time), flat, corner);
            const std::size_t reach = lastChanged(light);
            const std::size_t brightest =
                std::max_element(light.begin(), light.end()) - light.begin();
            const std::size_t wavelength = 40 / ringWidth;
            EXPECT_LE(reach, ripple + wavelength / 2) << "light ahead of the ripple";
            EXPECT_GE(reach + wavelength / 2, ripple) << "the ripple's front unlit";
            EXPECT_GE(brightest + wavelength, reach) << "the brightest ring behind the front";
            EXPECT_GT(light[brightest], 90) << "a rim too faint to read on this floor";
        }
    }
}

// The light comes up as the wave starts, swells out from the pointer, fades over the second
// half and is gone at the end: the last frame is the board.
TEST_F(waveOverPictures, CursorWaveLightSwellsAndIsGoneByTheEnd) {
    const sf::Vector2i middle(width / 2, height / 2);
    for (sf::Color floor : {darkFloor, paleFloor}) {
        SCOPED_TRACE(floor.r);
        const sf::Image flat = flatPicture(floor);
        auto lightAt = [&](float time) {
            return changeByRing(frame(flat, middle, time), flat, middle);
        };
        const std::vector<double> first = lightAt(1.58f), early = lightAt(1.3f);
        EXPECT_GT(early[0], first[0] + 30) << "the glow at the pointer swells";
        EXPECT_GT(lastChanged(early), lastChanged(first)) << "and spreads";
        double before = strongest(early);
        for (float time : {0.8f, 0.5f, 0.25f, 0.08f}) {
            SCOPED_TRACE(time);
            const double now = strongest(lightAt(time));
            EXPECT_LT(now, before) << "the light fades";
            before = now;
        }
        EXPECT_LT(before, 30) << "a glimmer is left";
        for (float time : {0.f, -0.033f}) {
            EXPECT_EQ(meanDifference(frame(flat, middle, time), flat), 0.0) << time;
        }
    }
}

// Whatever the light does, the player still sees the board: at every moment of the wave, each
// quadrant keeps its colour everywhere but in the band of the rim, a wavelength either side of
// its brightest ring.
TEST_F(waveOverPictures, CursorWaveKeepsTheBoardRecognisable) {
    const sf::Vector2i middle(width / 2, height / 2);
    const sf::Image flat = flatPicture(darkFloor);
    for (float time = 1.6f; time > 0; time -= 0.1f) {
        SCOPED_TRACE(time);
        const std::vector<double> light = changeByRing(frame(flat, middle, time), flat, middle);
        const double rim =
            ringWidth * double(std::max_element(light.begin(), light.end()) - light.begin());
        const sf::Image shownNow = frame(board, middle, time);
        int kept = 0, points = 0;
        for (unsigned y = 10; y < height - 10; y += 20)
            for (unsigned x = 10; x < width - 10; x += 20) {
                const double r = std::hypot(double(x) - middle.x, double(y) - middle.y);
                // Clear of the rim and of the borders between the quadrants, which the
                // ripple blurs.
                if (std::abs(r - rim) < 40 || std::abs(int(x) - int(width / 2)) < 14 ||
                    std::abs(int(y) - int(height / 2)) < 14)
                    continue;
                const int quadrant = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
                kept += nearestQuadrant(shownNow, x, y) == quadrant;
                ++points;
            }
        EXPECT_EQ(kept, points);
    }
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
