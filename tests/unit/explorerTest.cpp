// The level browser's frame logic, driven frame by frame without a window.
#include "explorer.hpp"
#include "pointerInput.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Packs p0, p1, ... with the given numbers of levels l0, l1, ...; `solved` holds "p/l" pairs.
std::vector<explorerPack> packsOf(const std::vector<int>& sizes,
                                  const std::set<std::pair<int, int>>& solved = {}) {
    // The numbers build the path strings, so packsOf({2, 1}) gives level/p0/l0, level/p0/l1 and
    // level/p1/l0. Tests compare whole paths against these, and a size of 0 leaves an empty pack
    // in its place.
    std::vector<explorerPack> packs;
    for (int p = 0; p < static_cast<int>(sizes.size()); ++p) {
        // The reference is used only until the next emplace_back, which may move the packs to new
        // storage and leave it dangling.
        explorerPack& levels = packs.emplace_back();
        for (int l = 0; l < sizes[p]; ++l)
            levels.emplace_back("level/p" + std::to_string(p) + "/l" + std::to_string(l),
                                solved.count({p, l}) > 0);
    }
    return packs;
}

// Off the window, above and to the left: no zone.
frameInput idle() {
    return pointerAt(-20, -20);
}

// Built on idle() so that the arrows are the only thing that can act: a pointer over a corner or a
// row would change packs or choose a level in the same frame.
frameInput keys(bool left, bool right) {
    frameInput input = idle();
    input.leftKey = left;
    input.rightKey = right;
    return input;
}

// Fixture for the tests that step explorerLogic. The logic keeps its keyboard counter in a static
// member, so without the resets a test that ends with an arrow held would delay the first arrow
// press of the next one.
class ExplorerTest : public ::testing::Test {
protected:
    // The counter outlives visits; every test starts from a fresh run.
    void SetUp() override { explorerLogic::timeCountBeforeKeyboardAction = 0; }
    void TearDown() override { explorerLogic::timeCountBeforeKeyboardAction = 0; }

    // Returns void because the ASSERT macros need it. A failed assertion leaves only this helper,
    // and the calling test goes on.
    static void idleFrames(explorerLogic& logic, int frames) {
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(logic.step(idle()), explorerLogic::outcome::carryOn);
    }
};

// lowerInt is not floor for negative whole numbers: it cuts to the integer part and takes one off
// below zero, so -1.5 gives -1 - 1 = -2 and -1 also gives -2. Negative zero compares equal to zero
// and so counts as not negative.
TEST_F(ExplorerTest, LowerIntAndFabs) {
    struct row {
        int line;
        float x;
        int lower;
        float abs;
    } rows[] = {
        {__LINE__, 0.f, 0, 0.f},       {__LINE__, 2.7f, 2, 2.7f}, {__LINE__, 3.f, 3, 3.f},
        {__LINE__, -0.25f, -1, 0.25f}, {__LINE__, -1.f, -2, 1.f}, // integer part minus one
        {__LINE__, -1.5f, -2, 1.5f},   {__LINE__, -0.f, 0, 0.f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(lowerInt(r.x), r.lower);
        EXPECT_EQ(Fabs(r.x), r.abs);
    }
}

// A cover is decoded when it may reach into the 640-wide space and released once it stands more
// than a pack's width (199) outside it; in between it stays as it is.
TEST_F(ExplorerTest, CoversAreHeldNearTheWindow) {
    struct row {
        int line;
        float x;
        unsigned width;
        bool mayShow, farOff;
    } rows[] = {
        {__LINE__, 0, 200, true, false},       {__LINE__, 639, 200, true, false},
        {__LINE__, 640, 200, false, false},    {__LINE__, 838, 200, false, false},
        {__LINE__, 839, 200, false, true},     {__LINE__, -199, 200, true, false},
        {__LINE__, -200, 200, false, false},   {__LINE__, -398, 200, false, false},
        {__LINE__, -399, 200, false, true},    {__LINE__, -2000, 2048, true, false},
        {__LINE__, -2048, 2048, false, false}, {__LINE__, -2247, 2048, false, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(coverMayShow(r.x, r.width), r.mayShow);
        EXPECT_EQ(coverFarOff(r.x, r.width), r.farOff);
    }
}

TEST_F(ExplorerTest, ShownPackAndBrightness) {
    struct row {
        int line;
        float scrollPos;
        int pack;
        sf::Uint8 bright, dim;
    } rows[] = {
        {__LINE__, 0.f, 0, 255, 127},     {__LINE__, 2.f, 2, 255, 127},
        {__LINE__, 0.5f, 0, 0, 0}, // a half shows the lower pack
        {__LINE__, 0.50000006f, 1, 0, 0}, {__LINE__, 1.25f, 1, 127, 63},
        {__LINE__, 0.9f, 1, 203, 101}, // 0.9f - 0.5f is just under 0.4 in single precision
        {__LINE__, 2.75f, 3, 127, 63},    {__LINE__, -0.25f, 0, 127, 63},
        {__LINE__, -1.f, 0, 255, 127}, // the strip of an empty catalogue
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(shownPackAt(r.scrollPos), r.pack);
        explorerLogic logic(packsOf({1}), 0);
        logic.listBrightness = listBrightnessAt(r.scrollPos);
        EXPECT_EQ(logic.brightColour(), sf::Color(r.bright, r.bright, r.bright, 255));
        EXPECT_EQ(logic.dimColour(), sf::Color(r.dim, r.dim, r.dim, 255));
    }
}

// The expected numbers follow speed = 0.8 * speed - 0.08 * (position - selected pack), then
// position += 0.3 * speed. From position 2 towards pack 0, the first frame gives -0.16 and 2 -
// 0.048 = 1.952; the second gives -0.128 - 0.15616 = -0.28416 and 1.866752. EXPECT_EQ on floats is
// meant here: a change of precision or of the order of operations must show.
TEST_F(ExplorerTest, SpringOpensOnTheLastPackInSingleAndDoublePrecision) {
    explorerLogic logic(packsOf({1, 1, 1}), 0);
    EXPECT_EQ(logic.scrollPos, 2.f);
    // Worked by hand: each expression in double, each result rounded to single. Forming them
    // in single precision gives -0.160000011 in the first frame and 1.75375152 in the third.
    struct row {
        int line;
        int stripX;
        float speed, pos;
        int shown;
    } frames[] = {
        {__LINE__, -200, -0.159999996f, 1.95200002f, 2},
        {__LINE__, -190, -0.284159988f, 1.86675203f, 2}, // -190.4 truncated towards zero
        {__LINE__, -173, -0.376668155f, 1.75375164f, 2},
        {__LINE__, -150, -0.441634655f, 1.62126124f, 2},
        {__LINE__, -124, -0.483008623f, 1.47635865f, 1},
        {__LINE__, -95, -0.504515588f, 1.32500398f, 1},
    };
    for (const row& r : frames) {
        SCOPED_TRACE(r.line);
        ASSERT_EQ(logic.step(idle()), explorerLogic::outcome::carryOn);
        // stripX is 200 - 200 * position, taken before the frame moves the strip, so the first
        // frame still shows -200 for position 2. The shown pack comes from the position after the
        // move: in the fifth frame stripX still belongs to 1.62 while the pack is already 1, from
        // 1.476.
        EXPECT_EQ(logic.stripX, r.stripX);
        EXPECT_EQ(logic.scrollSpeed, r.speed);
        EXPECT_EQ(logic.scrollPos, r.pos);
        EXPECT_EQ(logic.shownPack, r.shown);
    }
}

// A visit starts at the last pack, so n packs begin n - 1 away from pack 0. With four packs the
// first speed is -0.08 * 3 = -0.24 and the position 3 - 0.072 = 2.928.
TEST_F(ExplorerTest, SpringFirstFrameFromOtherDistances) {
    // Worked the same way; single precision gives -0.24000001 and -0.0800000057.
    struct row {
        int line;
        int packs;
        float speed, pos;
    } rows[] = {
        {__LINE__, 4, -0.239999995f, 2.92799997f},
        {__LINE__, 2, -0.0799999982f, 0.976000011f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        explorerLogic logic(packsOf(std::vector<int>(r.packs, 1)), 0);
        ASSERT_EQ(logic.step(idle()), explorerLogic::outcome::carryOn);
        EXPECT_EQ(logic.scrollSpeed, r.speed);
        EXPECT_EQ(logic.scrollPos, r.pos);
    }
}

// The spring is underdamped, so the strip runs past pack 0 before it comes to rest. The two bounds
// on the lowest position hold the overshoot between 2.5 and 10 percent of the two packs travelled,
// so both a stiffer and a looser spring would fail.
TEST_F(ExplorerTest, SpringSettlesOnTheRememberedPackAfterASmallOvershoot) {
    explorerLogic logic(packsOf({1, 1, 1}), 0);
    float lowest = logic.scrollPos;
    for (int frame = 1; frame <= 75; ++frame) {
        ASSERT_EQ(logic.step(idle()), explorerLogic::outcome::carryOn);
        lowest = std::min(lowest, logic.scrollPos);
    }
    // Two packs travelled: an overshoot of a few percent of that, then rest.
    EXPECT_LT(lowest, -0.05f);
    EXPECT_GT(lowest, -0.2f);
    EXPECT_LT(Fabs(logic.scrollPos), 0.001f);
    EXPECT_EQ(logic.currentPack, 0);
    EXPECT_EQ(logic.shownPack, 0);
    // stripX lags the position by one frame, so one more step is needed to see the resting place.
    // Because the value is cut to an integer, a position of 0.0005 would give 199.9 and so 199;
    // the remainder must not lie on that side.
    ASSERT_EQ(logic.step(idle()), explorerLogic::outcome::carryOn);
    EXPECT_EQ(logic.stripX, 200);
}

// With one pack the starting position and the selected pack are both 0, so the spring has nothing
// to pull on. The values must stay exactly 0, not merely near it.
TEST_F(ExplorerTest, OnePackAtZeroStartsAtRest) {
    explorerLogic logic(packsOf({4}), 0);
    for (int frame = 1; frame <= 30; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(logic.step(idle()), explorerLogic::outcome::carryOn);
        EXPECT_EQ(logic.scrollPos, 0.f);
        EXPECT_EQ(logic.scrollSpeed, 0.f);
        EXPECT_EQ(logic.stripX, 200);
        EXPECT_EQ(logic.brightColour(), sf::Color::White);
    }
}

// Which frames the held arrows acted in: "3m" moved a pack in frame 3, "3b" bounced.
std::string arrowTrace(explorerLogic& logic, bool left, bool right, int frames) {
    std::string trace;
    // A reference to the static counter, so each read below sees what the latest step left there.
    int& count = explorerLogic::timeCountBeforeKeyboardAction;
    for (int frame = 1; frame <= frames; ++frame) {
        int packBefore = logic.currentPack;
        int countBefore = count;
        // EXPECT rather than ASSERT, since this function returns a string and the fatal macros
        // compile only in void functions.
        EXPECT_EQ(logic.step(keys(left, right)), explorerLogic::outcome::carryOn);
        // An arrow acts only when the counter has run out, and acting sets it again, so a rise
        // from zero marks the frame. Whether the selected pack changed then tells a move from a
        // bounce.
        if (countBefore == 0 && count > 0)
            trace += std::to_string(frame) + (logic.currentPack != packBefore ? "m " : "b ");
        // A move leaves the counter at 6 and a bounce at 14, so 14 is seen only in the frame of a
        // bounce, when the speed still has its exact starting value. With both arrows held, Left
        // decides the sign.
        if (count == 14) {
            EXPECT_EQ(logic.scrollSpeed, left ? -0.2f : 0.2f);
        }
    }
    return trace;
}

// With four packs, starting at pack 3 and holding Left, the moves in frames 1, 8 and 15 reach pack
// 0. Frame 22 finds no pack further left and bounces, and the longer wait puts the next bounce at
// 37.
TEST_F(ExplorerTest, HeldArrowsMoveEverySevenFramesAndBounceEveryFifteen) {
    struct row {
        int line;
        int packs, n;
        bool left, right;
        int frames;
        const char* trace;
        int endPack;
    } rows[] = {
        {__LINE__, 4, 3, true, false, 40, "1m 8m 15m 22b 37b ", 0},
        {__LINE__, 4, 0, false, true, 40, "1m 8m 15m 22b 37b ", 3},
        {__LINE__, 3, 0, true, false, 31, "1b 16b 31b ", 0},
        {__LINE__, 3, 2, false, true, 16, "1b 16b ", 2},
        {__LINE__, 3, 1, true, true, 30, "1m 8b 23b ", 0}, // Left wins
        {__LINE__, 3, 1, false, false, 10, "", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // The rows share the static counter. The first row bounces in frame 37 and stops at 40
        // with 11 left, which would keep the next row from acting in its first frame.
        explorerLogic::timeCountBeforeKeyboardAction = 0;
        std::vector<int> sizes(r.packs, 1);
        explorerLogic logic(packsOf(sizes), r.n);
        EXPECT_EQ(arrowTrace(logic, r.left, r.right, r.frames), r.trace);
        EXPECT_EQ(logic.currentPack, r.endPack);
    }
}

// The corners take x up to 200 and x from 440, for y from 0 to 199. Each new press acts at once:
// from pack 3, three clicks on the left reach pack 0 and the fourth bounces.
TEST_F(ExplorerTest, CornerClicksWaitForNothing) {
    struct row {
        int line;
        int packs, n;
        int x, y;
        int clicks;
        int endPack;
        float bounceSpeed; // 0: no bounce
    } rows[] = {
        {__LINE__, 4, 3, 100, 100, 3, 0, 0.f}, {__LINE__, 4, 3, 100, 100, 4, 0, -0.2f},
        {__LINE__, 4, 0, 500, 100, 3, 3, 0.f}, {__LINE__, 4, 0, 500, 100, 5, 3, 0.2f},
        {__LINE__, 1, 0, 0, 0, 1, 0, -0.2f},   {__LINE__, 1, 0, 640, 199, 1, 0, 0.2f},
        {__LINE__, 4, 2, 300, 100, 3, 2, 0.f}, // between the corners
        {__LINE__, 4, 2, 100, 200, 3, 2, 0.f}, // below the band
        {__LINE__, 4, 2, 200, 199, 1, 1, 0.f}, {__LINE__, 4, 2, 440, 0, 1, 3, 0.f},
        {__LINE__, 4, 2, 201, 100, 1, 2, 0.f}, {__LINE__, 4, 2, 439, 100, 1, 2, 0.f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::vector<int> sizes(r.packs, 1);
        explorerLogic logic(packsOf(sizes), r.n);
        // A press every other frame, as fast as a button can go down and up.
        for (int i = 0; i < r.clicks; ++i) {
            ASSERT_EQ(logic.step(pointerAt(r.x, r.y, true)), explorerLogic::outcome::carryOn);
            // Clicks neither wait for the keyboard counter nor start it.
            EXPECT_EQ(explorerLogic::timeCountBeforeKeyboardAction, 0);
            // Only the last click is expected to bounce, and its speed is read before the release
            // frame, in which the spring would already have altered it.
            if (r.bounceSpeed != 0 && i + 1 == r.clicks) {
                EXPECT_EQ(logic.scrollSpeed, r.bounceSpeed);
            }
            ASSERT_EQ(logic.step(pointerAt(r.x, r.y, false)), explorerLogic::outcome::carryOn);
        }
        EXPECT_EQ(logic.currentPack, r.endPack);
    }
}

// A click needs the button to go from up to down between two frames. Here it stays down from the
// first frame on, so moving the pointer onto the other corner or onto a level row does nothing.
TEST_F(ExplorerTest, HeldButtonIsNoNewClick) {
    explorerLogic logic(packsOf({1, 1, 1}), 1);
    ASSERT_EQ(logic.step(pointerAt(100, 100, true)), explorerLogic::outcome::carryOn);
    EXPECT_EQ(logic.currentPack, 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(logic.step(pointerAt(500, 100, true)), explorerLogic::outcome::carryOn);
    EXPECT_EQ(logic.currentPack, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(logic.step(pointerAt(100, 265, true)), explorerLogic::outcome::carryOn);
    EXPECT_FALSE(logic.mouseClick);
}

// Each row makes a new explorerLogic, so white on both sides means the colours were not touched.
// Inside the band a corner under the pointer is white and one that is not is grey.
TEST_F(ExplorerTest, CornerColours) {
    const sf::Color white = sf::Color::White;
    const sf::Color grey(200, 200, 200, 255);
    struct row {
        int line;
        int x, y;
        sf::Color left, right;
        // Rows that leave these out use the 640 x 480 window, where pointer and layout coordinates
        // are the same. In a 1280 x 960 window the pointer is halved and cut: 1279 becomes 639 and
        // 398 becomes 199.
        int width = 640, height = 480;
    } rows[] = {
        {__LINE__, 0, 0, white, grey},
        {__LINE__, 200, 199, white, grey},
        {__LINE__, 201, 100, grey, grey},
        {__LINE__, 439, 100, grey, grey},
        {__LINE__, 440, 0, grey, white},
        {__LINE__, 640, 199, grey, white},
        {__LINE__, 100, 200, white, white}, // below the band: untouched since the visit began
        {__LINE__, 100, -1, white, white},
        {__LINE__, 1279, 398, grey, white, 1280, 960}, // stretched: (639, 199)
        {__LINE__, -1, -1, white, white, 1280, 960},   // off the window, though -1 maps to 0
        {__LINE__, -1, 100, grey, grey, 1280, 960},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        explorerLogic logic(packsOf({1}), 0);
        ASSERT_EQ(logic.step(pointerAt(r.x, r.y, false, r.width, r.height)),
                  explorerLogic::outcome::carryOn);
        EXPECT_EQ(logic.leftCorner, r.left);
        EXPECT_EQ(logic.rightCorner, r.right);
    }
}

// One explorerLogic serves all the frames, so their order matters: below the band the colours stay
// as the last frame inside it left them. That is why (500, 300) still shows the left corner white.
TEST_F(ExplorerTest, CornerColoursStayOutsideTheBand) {
    const sf::Color white = sf::Color::White;
    const sf::Color grey(200, 200, 200, 255);
    explorerLogic logic(packsOf({2}), 0);
    struct row {
        int line;
        int x, y;
        sf::Color left, right;
    } frames[] = {
        {__LINE__, 100, 100, white, grey}, {__LINE__, 100, 300, white, grey},
        {__LINE__, 500, 300, white, grey}, {__LINE__, 500, 100, grey, white},
        {__LINE__, 300, 100, grey, grey},  {__LINE__, 600, 479, grey, grey},
    };
    for (const row& r : frames) {
        SCOPED_TRACE(r.line);
        ASSERT_EQ(logic.step(pointerAt(r.x, r.y)), explorerLogic::outcome::carryOn);
        EXPECT_EQ(logic.leftCorner, r.left);
        EXPECT_EQ(logic.rightCorner, r.right);
    }
}

// Rows are 30 high from y = 250, and x must lie strictly between 50 and 320. The lines at 250 and
// 280 belong to no row: 279 is row 0, 281 is row 1. Scaling comes first, so (101, 501) in the
// doubled window is cut to (50, 250) and misses on both axes.
TEST_F(ExplorerTest, HoverBounds) {
    struct row {
        int line;
        int x, y;
        int hovered;
        int width = 640, height = 480;
    } rows[] = {
        {__LINE__, 51, 251, 0},
        {__LINE__, 319, 279, 0},
        {__LINE__, 50, 260, -1},
        {__LINE__, 320, 260, -1},
        {__LINE__, 100, 250, -1}, // a row's top line
        {__LINE__, 100, 280, -1},
        {__LINE__, 100, 281, 1},
        {__LINE__, 100, 339, 2},
        {__LINE__, 100, 341, -1}, // the pack has three levels
        {__LINE__, 100, 100, -1},
        {__LINE__, 102, 502, 0, 1280, 960}, // stretched: (51, 251)
        {__LINE__, 100, 500, -1, 1280, 960},
        {__LINE__, 101, 501, -1, 1280, 960}, // (50, 250) after truncation
        {__LINE__, 30, 130, 0, 320, 240},    // shrunk: (60, 260)
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        explorerLogic logic(packsOf({3}), 0);
        ASSERT_EQ(logic.step(pointerAt(r.x, r.y, false, r.width, r.height)),
                  explorerLogic::outcome::carryOn);
        EXPECT_EQ(logic.hoveredRow, r.hovered);
    }
}

// The pack has ten levels but only the first eight rows react. Row 7 covers y from 460 to 490, so
// 485 still hits it below the window's edge, while 495 and 530 would fall on rows 8 and 9.
TEST_F(ExplorerTest, OnlyRowsInsideTheSpaceCanBeHovered) {
    struct row {
        int line;
        int pointerY; // window 640 x 480, so the pointer below 479 is off the window
        int hovered;
    } rows[] = {
        {__LINE__, 470, 7},
        {__LINE__, 485, 7}, // the eighth row reaches below the window
        {__LINE__, 495, -1},
        {__LINE__, 530, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        explorerLogic logic(packsOf({10}), 0);
        ASSERT_EQ(logic.step(pointerAt(100, r.pointerY)), explorerLogic::outcome::carryOn);
        EXPECT_EQ(logic.hoveredRow, r.hovered);
        // A second explorerLogic takes the click, so the press comes in its first frame, with no
        // hover from the first one behind it. A row that cannot be hovered must not be chosen
        // either.
        explorerLogic clicked(packsOf({10}), 0);
        bool chooses = r.hovered >= 0;
        EXPECT_EQ(clicked.step(pointerAt(100, r.pointerY, true)),
                  chooses ? explorerLogic::outcome::chosen : explorerLogic::outcome::carryOn);
    }
}

// The selected pack is 0 throughout, but the choice must match the list on screen. y = 295 lies in
// row 1, between 280 and 310, so the path is that of the second level of pack 1.
TEST_F(ExplorerTest, ClickWhileTheStripMovesPicksFromTheShownPack) {
    explorerLogic logic(packsOf({2, 2, 2}), 0);
    idleFrames(logic, 5);
    // In the sixth frame the strip passes 1.33 on its way from pack 2 to pack 0.
    ASSERT_EQ(logic.step(pointerAt(100, 295, true)), explorerLogic::outcome::chosen);
    EXPECT_EQ(logic.shownPack, 1);
    EXPECT_EQ(logic.chosenPath(), "level/p1/l1");
    EXPECT_EQ(logic.currentPack, 0);
}

// A new explorerLogic takes the button as up before its first frame, so one already held then
// counts as freshly pressed.
TEST_F(ExplorerTest, ButtonHeldAtTheFirstFrameIsAClick) {
    explorerLogic logic(packsOf({3}), 0);
    ASSERT_EQ(logic.step(pointerAt(100, 265, true)), explorerLogic::outcome::chosen);
    EXPECT_EQ(logic.chosenPath(), "level/p0/l0");
}

// Choosing a level ends the frame before the counter is run down, so the 5 stays. An ordinary
// frame would leave 4.
TEST_F(ExplorerTest, ClickFrameLeavesTheKeyboardCounter) {
    explorerLogic logic(packsOf({3}), 0);
    explorerLogic::timeCountBeforeKeyboardAction = 5;
    ASSERT_EQ(logic.step(pointerAt(100, 265, true)), explorerLogic::outcome::chosen);
    EXPECT_EQ(explorerLogic::timeCountBeforeKeyboardAction, 5);
}

// The first frame moves from pack 2 to 1 and leaves the counter at 6. In the leaving frame Left is
// still held, yet neither the pack nor the counter changes, so the caller can read back the pack
// to remember.
TEST_F(ExplorerTest, LeavingKeepsTheSelectedPack) {
    explorerLogic logic(packsOf({1, 1, 1}), 2);
    ASSERT_EQ(logic.step(keys(true, false)), explorerLogic::outcome::carryOn);
    EXPECT_EQ(explorerLogic::timeCountBeforeKeyboardAction, 6);
    frameInput leave = keys(true, false);
    leave.leave = true;
    EXPECT_EQ(logic.step(leave), explorerLogic::outcome::leave);
    EXPECT_EQ(logic.currentPack, 1);
    EXPECT_EQ(explorerLogic::timeCountBeforeKeyboardAction, 6);
}

// The first visit ends with 6 on the counter. In the second, frames 1 to 6 run it down with Right
// still held, and the seventh moves; the key held over from the last visit does not act at once.
TEST_F(ExplorerTest, KeyboardCounterCarriesAcrossVisits) {
    {
        explorerLogic first(packsOf({1, 1, 1}), 0);
        ASSERT_EQ(first.step(keys(false, true)), explorerLogic::outcome::carryOn);
        EXPECT_EQ(first.currentPack, 1);
    }
    explorerLogic second(packsOf({1, 1, 1}), 1);
    EXPECT_EQ(arrowTrace(second, false, true, 8), "7m ");
    EXPECT_EQ(second.currentPack, 2);
}

TEST_F(ExplorerTest, NoPackAtAllOnlyBounces) {
    // With no packs the starting position, count minus one, is -1, while the selected pack stays
    // 0. Nothing may index the empty list during these frames.
    explorerLogic logic({}, 0);
    EXPECT_EQ(logic.scrollPos, -1.f);
    // The frames run in order on one explorerLogic: the press at (100, 265) makes the next one a
    // held button, and the release frames are what let the later corner presses count as clicks.
    struct row {
        int line;
        frameInput input;
        float speed; // right after the frame; 0: not looked at
    } frames[] = {
        {__LINE__, keys(true, false), -0.2f},      {__LINE__, idle(), 0},
        {__LINE__, pointerAt(100, 265, true), 0}, // where a first row would be
        {__LINE__, pointerAt(100, 100, true), 0}, // held: no click
        {__LINE__, pointerAt(100, 100, false), 0}, {__LINE__, pointerAt(600, 100, true), 0.2f},
        {__LINE__, pointerAt(600, 100, false), 0}, {__LINE__, pointerAt(100, 100, true), -0.2f},
    };
    for (const row& r : frames) {
        SCOPED_TRACE(r.line);
        ASSERT_EQ(logic.step(r.input), explorerLogic::outcome::carryOn);
        if (r.speed != 0) {
            EXPECT_EQ(logic.scrollSpeed, r.speed);
        }
        EXPECT_EQ(logic.currentPack, 0);
        EXPECT_EQ(logic.shownRowCount(), 0);
        EXPECT_EQ(logic.hoveredRow, -1);
    }
    // The arrow in the first frame above bounced and set the counter. Cleared here so that the
    // trace starts with a bounce in frame 1.
    explorerLogic::timeCountBeforeKeyboardAction = 0;
    EXPECT_EQ(arrowTrace(logic, false, true, 16), "1b 16b ");
    // Long enough for the strip to settle from -1 onto 0, with the pointer where a first row would
    // be.
    for (int frame = 0; frame < 100; ++frame)
        ASSERT_EQ(logic.step(pointerAt(100, 265)), explorerLogic::outcome::carryOn);
    frameInput leave = idle();
    leave.leave = true;
    EXPECT_EQ(logic.step(leave), explorerLogic::outcome::leave);
    EXPECT_EQ(logic.currentPack, 0);
}

// The remembered pack may lie past the end when there are fewer packs than before. The strip then
// travels from pack 1 to position 4, where the list is empty and a click chooses nothing. A right
// click bounces, and a left click steps back by one, to 3, which is still past the end.
TEST_F(ExplorerTest, RememberedPackBeyondTheLastShowsNothing) {
    explorerLogic logic(packsOf({2, 2}), 4);
    for (int frame = 0; frame < 100; ++frame)
        ASSERT_EQ(logic.step(pointerAt(100, 265)), explorerLogic::outcome::carryOn);
    EXPECT_EQ(logic.shownPack, 4);
    EXPECT_EQ(logic.shownRowCount(), 0);
    EXPECT_EQ(logic.hoveredRow, -1);
    EXPECT_EQ(logic.step(pointerAt(100, 265, true)), explorerLogic::outcome::carryOn);
    // The button was down in the frame before, so a frame with it up must come first or the next
    // press would not count as a click.
    ASSERT_EQ(logic.step(pointerAt(600, 100, false)), explorerLogic::outcome::carryOn);
    ASSERT_EQ(logic.step(pointerAt(600, 100, true)), explorerLogic::outcome::carryOn);
    EXPECT_EQ(logic.currentPack, 4);
    EXPECT_EQ(logic.scrollSpeed, 0.2f);
    ASSERT_EQ(logic.step(pointerAt(100, 100, false)), explorerLogic::outcome::carryOn);
    ASSERT_EQ(logic.step(pointerAt(100, 100, true)), explorerLogic::outcome::carryOn);
    EXPECT_EQ(logic.currentPack, 3);
}

// Every other frame is a new press on the right corner, and each one renews the bounce speed
// before the spring can pull back. The strip passes 1.5, so the shown pack becomes 2 although only
// 0 and 1 exist; the row count must then be 0 rather than read past the list.
TEST_F(ExplorerTest, RapidRightClicksOvershootPastTheLastPack) {
    explorerLogic logic(packsOf({2, 2}), 1);
    int pastTheEnd = 0;
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(logic.step(pointerAt(600, 100, i % 2 == 0)), explorerLogic::outcome::carryOn);
        if (logic.shownPack == 2) {
            ++pastTheEnd;
            EXPECT_EQ(logic.shownRowCount(), 0);
        }
    }
    // Without this the check inside the loop might never run and the test would pass for nothing.
    EXPECT_GT(pastTheEnd, 0);
    EXPECT_EQ(logic.currentPack, 1);
}

// At full brightness the mark of row j stands at (0, 250 + 30j). As the list darkens it moves left
// by up to 10 + 30j and down by up to 51. Row 2 at half brightness has gone half of 70 and half of
// 51: (-35, 310 + 25.5).
TEST_F(ExplorerTest, MarksFlyWithTheBrightness) {
    explorerLogic logic(packsOf({8}, {{0, 2}}), 0);
    ASSERT_EQ(logic.step(idle()), explorerLogic::outcome::carryOn);
    EXPECT_FALSE(logic.rowTerminated(0));
    EXPECT_TRUE(logic.rowTerminated(2));
    struct row {
        int line;
        float brightness;
        int j;
        float x, y;
    } rows[] = {
        {__LINE__, 255, 0, 0, 250},  {__LINE__, 255, 7, 0, 460},         {__LINE__, 0, 0, -10, 301},
        {__LINE__, 0, 7, -220, 511}, {__LINE__, 127.5f, 2, -35, 335.5f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        logic.listBrightness = r.brightness;
        EXPECT_EQ(logic.markPosition(r.j), sf::Vector2f(r.x, r.y));
    }
}

// What the snapshot picture did, frame by frame: "L10:l1" the file of level l1 was loaded in
// frame 10, "+11" the picture was drawn again from frame 11, "-12" no longer from frame 12.
struct snapshotRun {
    std::string trace;
    float restY; // where the last frame drew it
    bool drawnAtEnd;
};

// Each segment: so many frames with the pointer on that row of the single pack (-1: off).
snapshotRun hoverRows(const std::vector<std::pair<int, int>>& script) {
    explorerLogic logic(packsOf({3}), 0);
    snapshotRun run{"", 0, false};
    bool drawn = false;
    int frame = 0;
    for (const auto& [frames, rowIndex] : script) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            // 265 is the middle of row 0 and rows are 30 apart, so the pointer stays clear of the
            // edge lines that belong to no row.
            frameInput input = rowIndex < 0 ? idle() : pointerAt(100, 265 + 30 * rowIndex);
            EXPECT_EQ(logic.step(input), explorerLogic::outcome::carryOn);
            // The pointer is non-null only in the frame in which a file must be loaded.
            // "level/p0/l" has ten characters, so index 10 is the level's digit; this holds for
            // fewer than ten levels.
            if (const std::string* file = logic.snapshotToLoad()) {
                EXPECT_EQ(*file, "level/p0/l" + std::string(1, file->at(10)) + "/snapshot.png");
                run.trace += "L" + std::to_string(frame) + ":l" + file->at(10) + " ";
                EXPECT_EQ(logic.shownSnapshot, *file);
            }
            // Only changes are written down, so a steady picture adds nothing to the trace,
            // however many frames it lasts.
            if (logic.pictureDrawn != drawn)
                run.trace += (logic.pictureDrawn ? "+" : "-") + std::to_string(frame) + " ";
            drawn = logic.pictureDrawn;
            run.restY = logic.pictureDrawnAt.y;
        }
    }
    run.drawnAtEnd = drawn;
    EXPECT_EQ(logic.pictureDrawnAt.x, 320);
    // By the end of a script a visible picture must have finished its fade, so scripts need enough
    // frames after the last load.
    if (drawn) {
        EXPECT_EQ(logic.pictureAlpha, 255);
    }
    return run;
}

// The fifth row in numbers: frames 21 to 23 hover row 1 and start the fade, which goes on off the
// list and hides the picture in frame 30. Row 1 is hovered again in frame 39 and, the fade being
// over, its file is loaded in that same frame instead of nine frames later. The picture is seen
// from frame 41.
TEST_F(ExplorerTest, SnapshotFadesOutLoadsAndFadesIn) {
    struct row {
        int line;
        std::vector<std::pair<int, int>> script;
        const char* trace;
        float restY;
        bool drawnAtEnd;
    } rows[] = {
        // The first hovered row: the (unseen) opacity falls from 1 first.
        {__LINE__, {{30, 0}}, "+1 L10:l0 -10 +11 ", 249, true},
        {__LINE__, {{5, -1}, {30, 1}}, "+1 L15:l1 -15 +16 ", 249, true},
        // A to B: nine frames of fading out, B loaded in the tenth, shown from the eleventh.
        {__LINE__, {{20, 0}, {20, 1}}, "+1 L10:l0 -10 +11 L30:l1 -30 +31 ", 249, true},
        // Back to A before B was loaded: A goes on fading out and stays hidden.
        {__LINE__, {{20, 0}, {3, 1}, {30, 0}}, "+1 L10:l0 -10 +11 -30 ", 249, false},
        // Leaving the list while fading out: nothing shows until a row is hovered; the picture
        // then fades in from just below zero, one step more.
        {__LINE__,
         {{20, 0}, {3, 1}, {15, -1}, {20, 1}},
         "+1 L10:l0 -10 +11 -30 L39:l1 +41 ",
         250,
         true},
        // The row of the attached picture changes nothing.
        {__LINE__, {{20, 0}, {20, -1}, {20, 0}}, "+1 L10:l0 -10 +11 ", 249, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        snapshotRun run = hoverRows(r.script);
        EXPECT_EQ(run.trace, r.trace);
        EXPECT_EQ(run.restY, r.restY);
        EXPECT_EQ(run.drawnAtEnd, r.drawnAtEnd);
    }
}

TEST_F(ExplorerTest, SnapshotFadeInSteps) {
    explorerLogic logic(packsOf({3}), 0);
    // Ten frames on row 0 bring the logic to the load: nine fade out the opacity it starts with,
    // and the tenth asks for the file.
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_EQ(logic.step(pointerAt(100, 265)), explorerLogic::outcome::carryOn);
    ASSERT_NE(logic.snapshotToLoad(), nullptr);
    // Opacity and place as drawn in the frames after the load.
    struct row {
        int line;
        int alpha;
        float y;
    } frames[] = {
        {__LINE__, 50, 241},  {__LINE__, 76, 242},  {__LINE__, 101, 243}, {__LINE__, 127, 244},
        {__LINE__, 152, 245}, {__LINE__, 178, 246}, {__LINE__, 203, 247}, {__LINE__, 229, 248},
        {__LINE__, 255, 249}, {__LINE__, 255, 249},
    };
    for (const row& r : frames) {
        SCOPED_TRACE(r.line);
        ASSERT_EQ(logic.step(pointerAt(100, 265)), explorerLogic::outcome::carryOn);
        EXPECT_TRUE(logic.pictureDrawn);
        EXPECT_EQ(logic.pictureAlpha, r.alpha);
        EXPECT_EQ(logic.pictureDrawnAt, sf::Vector2f(320, r.y));
    }
}

} // namespace

// A visit left alone comes to a picture that no longer changes, so its frames are shown again
// rather than drawn: the spring's last tremors stop moving anything drawn within seconds.
TEST_F(ExplorerTest, VisitLeftAloneComesToAStillPicture) {
    struct row {
        int line;
        std::vector<int> sizes;
        std::set<std::pair<int, int>> solved;
        int n;
        frameInput pointer;
    } rows[] = {
        {__LINE__, {3, 2, 4}, {{0, 1}}, 0, idle()}, // marks, at the first pack
        {__LINE__, {3, 2, 4}, {}, 0, idle()},       // pack 0, where the strip trembles longest
        {__LINE__, {3, 2, 4, 1, 5}, {{2, 0}}, 2, idle()},
        {__LINE__, {3, 2, 4}, {{1, 1}}, 1, pointerAt(100, 295)}, // a row hovered, its picture in
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        explorerLogic logic(packsOf(r.sizes, r.solved), r.n);
        // The number of the last frame whose picture differed from the one before; 0 would mean
        // nothing ever changed. Comparing neighbouring frames finds even a late single-pixel
        // tremor.
        int lastChange = 0;
        explorerPicture last = logic.picture();
        // Runs for twice the allowed time, so a pass means that at least the last 450 frames were
        // all alike, not that the loop stopped in a quiet moment.
        for (int frame = 1; frame <= 900; ++frame) {
            ASSERT_EQ(logic.step(r.pointer), explorerLogic::outcome::carryOn);
            if (!(logic.picture() == last))
                lastChange = frame;
            last = logic.picture();
        }
        EXPECT_LT(lastChange, 450); // 15 s
    }
}
