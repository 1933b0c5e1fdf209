// The level browser on screen: label fitting, a drawn frame's pixels, and whole visits.
#include "endEffect.hpp"
#include "explorer.hpp"
#include "sauvegarde.hpp"

#include "../unit/pointerInput.hpp"
#include "../unit/sauvegardeScratch.hpp"
#include "shownPixels.hpp"

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

const sf::Color red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0), blue(0, 0, 255);
const sf::Color grey(200, 200, 200);

void savePicture(const std::string& file, unsigned width, unsigned height, sf::Color colour) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    sf::Image picture;
    picture.create(width, height, colour);
    ASSERT_TRUE(picture.saveToFile(file));
}

std::string fontSource() {
    std::string staged = std::string(QUARN_RUN_DIR) + "/font/Justus-Bold.ttf";
    return std::filesystem::exists(staged) ? staged
                                           : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

// A small run directory: packs alpha (first, second, third), beta (fourth) and gamma (fifth,
// no cover); second is solved, third has no snapshot. The corner stand-in is a 200 x 200 picture
// whose 20 leftmost columns are white and the rest clear, so its mirror image shows.
class BrowserTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("font");
        std::filesystem::copy_file(fontSource(), "font/Justus-Bold.ttf");
        sf::Image corner;
        corner.create(200, 200, sf::Color::Transparent);
        for (unsigned x = 0; x < 20; ++x)
            for (unsigned y = 0; y < 200; ++y)
                corner.setPixel(x, y, sf::Color::White);
        std::filesystem::create_directories("img");
        ASSERT_TRUE(corner.saveToFile("img/imgLeftCorner.png"));
        savePicture("img/imgTerminated.png", 30, 30, sf::Color::White);
        savePicture("level/alpha/cover.png", 200, 200, red);
        savePicture("level/alpha/first/snapshot.png", 100, 80, green);
        savePicture("level/alpha/second/snapshot.png", 100, 80, blue);
        std::filesystem::create_directories("level/alpha/third");
        savePicture("level/beta/cover.png", 200, 200, yellow);
        std::filesystem::create_directories("level/beta/fourth");
        std::filesystem::create_directories("level/gamma/fifth");
        sauvegarde::levelList = {"level/alpha/second"};
        explorerLogic::timeCountBeforeKeyboardAction = 0;
    }
    void TearDown() override {
        sauvegarde::levelList.clear();
        explorerLogic::timeCountBeforeKeyboardAction = 0;
    }

    scratchDir dir;
    workingDirectory inside{dir.path};
};

class BrowserFrame : public BrowserTree {
protected:
    void SetUp() override {
        BrowserTree::SetUp();
        window.create(sf::VideoMode(640, 480), "browser frame", sf::Style::None);
        catalogue.emplace();
        scene.emplace(*catalogue);
        logic.emplace(explorerPacks(*catalogue), 0);
        // At rest on alpha from the first frame.
        logic->scrollPos = 0;
    }
    void TearDown() override {
        window.close();
        BrowserTree::TearDown();
    }

    // Plays and draws `frames` frames with the pointer at (x, y), then reads the last one back.
    sf::Image play(int x, int y, int frames = 1) {
        const frameInput input = pointerAt(x, y);
        for (int i = 0; i < frames; ++i) {
            EXPECT_EQ(logic->step(input), explorerLogic::outcome::carryOn);
            if (const std::string* file = logic->snapshotToLoad())
                scene->loadSnapshot(*file);
            scene->draw(window, *logic);
        }
        sf::Image shown = endEffect::capture(window);
        window.display();
        return shown;
    }

    gameWindow window;
    std::optional<levelFolder> catalogue; // read once SetUp has made the tree
    std::optional<explorerScene> scene;
    std::optional<explorerLogic> logic;
};

// The brightest channel over a rectangle [x0, x1) x [y0, y1).
int brightest(const sf::Image& frame, int x0, int y0, int x1, int y1) {
    int best = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            sf::Color c = frame.getPixel(x, y);
            best = std::max({best, int(c.r), int(c.g), int(c.b)});
        }
    return best;
}

// The middle of the lit columns of a rectangle, or -1 when nothing is lit.
double litMiddle(const sf::Image& frame, int x0, int y0, int x1, int y1) {
    int left = -1, right = -1;
    for (int x = x0; x < x1; ++x)
        if (brightest(frame, x, y0, x + 1, y1) > 60) {
            if (left < 0)
                left = x;
            right = x;
        }
    return left < 0 ? -1 : (left + right) / 2.0;
}

TEST_F(BrowserTree, PackLabelsFitUnderTheirCovers) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile("font/Justus-Bold.ttf"));
    const sf::Uint32 ellipsis = 0x2026;
    struct row {
        int line;
        std::string name;
        bool shrinks;
        bool cut; // too wide at size 12: cut with an ellipsis
    } rows[] = {
        {__LINE__, "alpha", false, false},
        {__LINE__, "pack1", false, false},
        {__LINE__, "WWWWWWWWWW", true, false},
        {__LINE__, "pack of levels", true, false},
        {__LINE__, "a rather long pack name", true, true},
        // Former bugs: a name too wide at size 1 brought the size below zero, where it wrapped
        // to four thousand million and took gigabytes.
        {__LINE__, "(" + std::string(150, 'W'), true, true},
        {__LINE__, std::string(255, 'W'), true, true},
        {__LINE__, std::string(255, '\xfe'), true, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        sf::Text label(r.name, font);
        fitPackLabel(label);
        sf::FloatRect bounds = label.getLocalBounds();
        EXPECT_LE(bounds.width, 150);
        EXPECT_EQ(label.getCharacterSize() < 32, r.shrinks);
        EXPECT_GE(label.getCharacterSize(), 12u);
        EXPECT_FLOAT_EQ(label.getOrigin().x, bounds.left + bounds.width / 2);
        EXPECT_EQ(label.getOrigin().y, 0);
        const sf::String shown = label.getString();
        EXPECT_EQ(shown[shown.getSize() - 1] == ellipsis, r.cut);
        if (r.cut) {
            EXPECT_EQ(label.getCharacterSize(), 12u);
            EXPECT_LT(shown.getSize(), 40u);
            // As much of the name as fits: one character more is too wide.
            sf::Text longer(sf::String(r.name).substring(0, shown.getSize()) + ellipsis, font, 12);
            EXPECT_GT(longer.getLocalBounds().width, 150);
            EXPECT_EQ(shown.substring(0, shown.getSize() - 1),
                      sf::String(r.name).substring(0, shown.getSize() - 1));
        } else if (r.shrinks) {
            EXPECT_EQ(shown, sf::String(r.name));
            // The largest size that fits: one more is too wide.
            sf::Text wider(r.name, font, label.getCharacterSize() + 1);
            EXPECT_GT(wider.getLocalBounds().width, 150);
        }
    }
}

// A level's name too wide for its row, between the row's left and the snapshot, is cut likewise.
TEST_F(BrowserTree, LevelNamesStayOneShortLine) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile("font/Justus-Bold.ttf"));
    struct row {
        int line;
        std::string name;
        bool cut;
    } rows[] = {
        {__LINE__, "first", false},
        {__LINE__, "a level name of some length", true},
        {__LINE__, std::string(255, 'W'), true},
        {__LINE__, std::string(255, '\x81'), true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        sf::Text text(r.name, font, 32);
        cutToWidth(text, 285);
        EXPECT_LE(text.getLocalBounds().width, 285);
        EXPECT_EQ(text.getString() == sf::String(r.name), !r.cut);
        EXPECT_LT(text.getString().getSize(), 40u);
        EXPECT_EQ(text.getCharacterSize(), 32u);
    }
}

TEST_F(BrowserFrame, StripListAndCornersAtRest) {
    play(300, 100); // the band between the corners greys both
    sf::Image frame = play(100, 295);
    // Covers 199 apart from 200: alpha, then beta over alpha's last column, then gamma's
    // white fallback.
    EXPECT_EQ(frame.getPixel(300, 100), red);
    EXPECT_EQ(frame.getPixel(398, 100), red);
    EXPECT_EQ(frame.getPixel(399, 100), yellow);
    EXPECT_EQ(frame.getPixel(597, 100), yellow);
    EXPECT_EQ(frame.getPixel(598, 150), sf::Color::White);
    EXPECT_EQ(frame.getPixel(199, 100), sf::Color::Black);
    // The corners keep the band's grey, the right one mirrored over gamma's cover.
    EXPECT_EQ(frame.getPixel(10, 100), grey);
    EXPECT_EQ(frame.getPixel(25, 100), sf::Color::Black);
    EXPECT_EQ(frame.getPixel(630, 100), grey);
    EXPECT_EQ(frame.getPixel(615, 100), sf::Color::White);
    // The label under alpha's cover is centred on it.
    EXPECT_NEAR(litMiddle(frame, 200, 200, 399, 245), 300, 3);
    EXPECT_EQ(brightest(frame, 200, 200, 399, 245), 255);
    // Names at half brightness, the hovered one at full; the mark beside the solved one only.
    EXPECT_EQ(brightest(frame, 35, 252, 320, 278), 127);
    EXPECT_EQ(brightest(frame, 35, 282, 320, 308), 255);
    EXPECT_EQ(brightest(frame, 35, 312, 320, 338), 127);
    EXPECT_EQ(brightest(frame, 0, 250, 30, 280), 0);
    EXPECT_EQ(frame.getPixel(15, 295), sf::Color::White);
    EXPECT_EQ(frame.getPixel(29, 280), sf::Color::White);
    EXPECT_EQ(brightest(frame, 0, 310, 30, 340), 0);
    // Nothing of the picture yet: the first hovered file is read in the tenth frame.
    EXPECT_EQ(brightest(frame, 320, 240, 640, 480), 0);
}

// Packs far outside the window are not drawn, but a cover wide enough to reach in from there is;
// rows below the window are not drawn, but the eighth, cut by the window's edge, is.
TEST_F(BrowserTree, WhatReachesIntoTheWindowIsDrawn) {
    savePicture("level/alpha/cover.png", 1200, 200, red);
    std::filesystem::create_directories("level/delta/sixth");
    for (int row = 0; row < 12; ++row)
        std::filesystem::create_directories("level/epsilon/r" + std::to_string(10 + row));
    gameWindow window;
    window.create(sf::VideoMode(640, 480), "browser frame", sf::Style::None);
    levelFolder catalogue;
    explorerScene scene(catalogue);
    explorerLogic logic(explorerPacks(catalogue), 3);
    logic.scrollPos = 3;
    logic.step(pointerAt(600, 450)); // at rest on epsilon: alpha's place is 400 left of the window
    scene.draw(window, logic);
    sf::Image frame = endEffect::capture(window);
    EXPECT_EQ(frame.getPixel(605, 100), red);              // past gamma's cover
    EXPECT_EQ(frame.getPixel(300, 100), sf::Color::White); // epsilon's cover over it
    EXPECT_EQ(brightest(frame, 35, 462, 320, 480), 127);
    window.close();
}

// A cover is decoded when it may first reach into the window and released, picture and texture,
// once it stands more than a pack's width outside it: a cover file replaced in between shows
// only where the pack's cover was released or never held.
TEST_F(BrowserTree, CoversAreReleasedFarFromTheWindow) {
    savePicture("level/p0/cover.png", 200, 200, green); // after gamma: pack 3
    std::filesystem::create_directories("level/p0/one");
    gameWindow window;
    window.create(sf::VideoMode(640, 480), "browser frame", sf::Style::None);
    levelFolder catalogue;
    explorerScene scene(catalogue);
    explorerLogic logic(explorerPacks(catalogue), 0);
    // The frame with the strip at rest on pack c, whose cover then lies at 200 - c.
    auto restingOn = [&](int c) {
        logic.currentPack = c;
        logic.scrollPos = static_cast<float>(c);
        logic.scrollSpeed = 0;
        logic.step(pointerAt(600, 450));
        scene.draw(window, logic);
        return endEffect::capture(window);
    };
    sf::Image frame = restingOn(0);
    EXPECT_EQ(frame.getPixel(300, 100), red);
    EXPECT_EQ(frame.getPixel(500, 100), yellow);
    // p0 stands at 797, outside the window: its cover is read only when it comes in.
    savePicture("level/p0/cover.png", 200, 200, blue);
    frame = restingOn(3);
    EXPECT_EQ(frame.getPixel(300, 100), blue);
    // Alpha now stands at -400, more than a pack's width out; beta at -201, within one.
    savePicture("level/alpha/cover.png", 200, 200, green);
    savePicture("level/beta/cover.png", 200, 200, green);
    frame = restingOn(0);
    EXPECT_EQ(frame.getPixel(300, 100), green);
    EXPECT_EQ(frame.getPixel(500, 100), yellow);
    window.close();
}

TEST_F(BrowserFrame, SnapshotComesToRestNineBelowItsPlace) {
    sf::Image frame = play(100, 265, 30);
    EXPECT_EQ(frame.getPixel(370, 249), green);
    EXPECT_EQ(frame.getPixel(320, 328), green);
    EXPECT_EQ(frame.getPixel(419, 300), green);
    EXPECT_EQ(frame.getPixel(370, 248), sf::Color::Black);
    EXPECT_EQ(frame.getPixel(370, 329), sf::Color::Black);
    EXPECT_EQ(frame.getPixel(420, 300), sf::Color::Black);
    // Mid-way through a fade-in the picture is translucent over black.
    frame = play(100, 295, 14);
    sf::Color half = frame.getPixel(370, 290);
    EXPECT_EQ(half.r, 0);
    EXPECT_GT(half.b, 60);
    EXPECT_LT(half.b, 200);
}

TEST_F(BrowserFrame, LevelWithoutSnapshotShowsNoPicture) {
    play(100, 265, 30);
    sf::Image frame = play(100, 325, 30);
    EXPECT_EQ(brightest(frame, 320, 240, 640, 480), 0);
}

// A snapshot over 2048 pixels either way is refused like an unreadable one.
TEST_F(BrowserFrame, SnapshotTooLargeShowsNoPicture) {
    savePicture("level/alpha/first/snapshot.png", 2049, 80, green);
    sf::Image frame = play(100, 265, 30);
    EXPECT_EQ(brightest(frame, 320, 240, 640, 480), 0);
}

TEST_F(BrowserFrame, FadingListDimsNamesAndMarksFlyOff) {
    logic->scrollPos = 0.25f; // a quarter of the way to beta: the list is half faded
    sf::Image frame = play(600, 400);
    float b = logic->listBrightness;
    ASSERT_GT(b, 60);
    ASSERT_LT(b, 200);
    EXPECT_EQ(brightest(frame, 35, 252, 320, 278), static_cast<int>(b / 2));
    sf::Vector2f mark = logic->markPosition(1);
    EXPECT_LT(mark.x, -5);
    EXPECT_EQ(
        frame.getPixel(static_cast<int>(mark.x) + 20, static_cast<int>(mark.y) + 15),
        sf::Color(static_cast<sf::Uint8>(b), static_cast<sf::Uint8>(b), static_cast<sf::Uint8>(b)));
}

// A visit played frame by frame as `explore` plays it, each shown frame read back from the X
// server and held against a full redraw: the frames shown again unredrawn must be right too,
// through an exposure and a resize, whichever way the window shows kept frames.
TEST_F(BrowserTree, EveryShownFrameIsTheFullRedraw) {
    enum action { none, passOver, resize };
    struct step {
        int line;
        int frames;
        int x, y; // in the drawing space
        bool down;
        action before;
    } script[] = {
        // The strip glides from gamma to alpha, where its last tremors move it by a pixel
        // now and then long after it seems to rest.
        {__LINE__, 220, 600, 450, false, none},
        {__LINE__, 30, 100, 295, false, none}, // the solved level: its picture comes in
        {__LINE__, 25, 100, 265, false, none}, // the first level: one fades out, one in
        {__LINE__, 1, 500, 100, true, none},   // the right corner: on to beta
        {__LINE__, 40, 500, 100, false, none}, // the list fades and comes back, marks fly
        {__LINE__, 20, 600, 450, false, none},
        {__LINE__, 5, 600, 450, false, passOver},
        {__LINE__, 10, 600, 450, false, resize},
        {__LINE__, 12, 100, 265, false, none},
        {__LINE__, 40, 600, 450, false, none},
    };
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "kept frames copied" : "kept frames left in the window");
        gameWindow window;
        window.allowBufferCopy(copy);
        openCentred(window, 640, 480, "Quarn", sf::Style::Resize | sf::Style::Close);
        levelFolder catalogue;
        explorerScene scene(catalogue);
        explorerLogic logic(explorerPacks(catalogue), 0);
        xServer server;
        fullRedraw redraw;
        int unchanged = 0;
        explorerPicture last;
        for (const step& s : script) {
            SCOPED_TRACE(s.line);
            if (s.before == passOver)
                server.passOver(window);
            if (s.before == resize)
                window.setSize(sf::Vector2u(800, 600));
            for (int frame = 0; frame < s.frames; ++frame) {
                frameInput input = readFrameInput(window);
                input.pointerX = s.x * input.windowWidth / 640;
                input.pointerY = s.y * input.windowHeight / 480;
                input.mouseDown = s.down;
                input.leftKey = input.rightKey = false;
                ASSERT_EQ(logic.step(input), explorerLogic::outcome::carryOn);
                if (const std::string* file = logic.snapshotToLoad())
                    scene.loadSnapshot(*file);
                scene.show(window, logic);
                const sf::Image shown = server.shown(window);
                const sf::Image redrawn =
                    redraw(window, [&](sf::RenderTarget& target) { scene.draw(target, logic); });
                const int differing = differingPixels(shown, redrawn);
                if (differing != 0) {
                    ADD_FAILURE() << "frame " << frame << ": " << differing << " pixels differ";
                    break;
                }
                if (logic.picture() == last)
                    unchanged++;
                last = logic.picture();
            }
        }
        // Most of the visit shows its frames again: those were held against a redraw too.
        EXPECT_GT(unchanged, 100);
        window.close();
    }
}

// Drives the visit from outside as a player would: the script finds the browser's window by
// its title, acts, then sends Escape if the visit has not ended within a few seconds.
class playerScript {
public:
    // Pressed and released for whatever window has focus: a key sent to a window by id can
    // reach the server's key state half-way and leave Escape down for the next window.
    static constexpr const char* escape = "xdotool keydown Escape; sleep 0.1; xdotool keyup Escape";

    explicit playerScript(const std::string& actions) {
        // Buttons count only while the window has focus, which it takes a moment after it
        // shows up: the script waits for it.
        std::string script = "id=$(xdotool search --sync --name '^Quarn$' | head -n 1); "
                             "for i in $(seq 100); do "
                             "[ \"$(xdotool getwindowfocus)\" = \"$id\" ] && break; sleep 0.05; "
                             "done; sleep 0.2; " +
                             actions +
                             "; for i in $(seq 50); do "
                             "xdotool getwindowname $id >/dev/null 2>&1 || exit 0; sleep 0.1; "
                             "done; " +
                             escape;
        pipe = popen(("(" + script + ") >/dev/null 2>&1").c_str(), "r");
    }
    ~playerScript() { finish(); }
    int finish() {
        int status = pipe ? pclose(pipe) : -1;
        pipe = nullptr;
        return status;
    }

private:
    FILE* pipe = nullptr;
};

TEST_F(BrowserTree, EscapeLeavesWithTheSelectedPack) {
    gameWindow window;
    playerScript player(playerScript::escape);
    std::string path = "untouched";
    int n = 1;
    EXPECT_FALSE(explore(path, window, n));
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(window.isOpen());
    EXPECT_EQ(window.getSize(), sf::Vector2u(640, 480));
    window.close();
    EXPECT_EQ(player.finish(), 0);
}

TEST_F(BrowserTree, ClickOnARowChoosesItsLevel) {
    gameWindow window;
    // On the last pack the strip stands still from the first frame.
    playerScript player("xdotool mousemove --window $id 100 265; sleep 0.2; xdotool mousedown 1; "
                        "sleep 0.2; xdotool mouseup 1");
    std::string path;
    int n = 2;
    EXPECT_TRUE(explore(path, window, n));
    EXPECT_EQ(path, "level/gamma/fifth");
    EXPECT_EQ(n, 2);
    window.close();
    player.finish();
}

} // namespace
