// Level loading from level directories written for each test into a temporary directory.
#include "niveauPicture.hpp"
#include "scratchDir.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A level directory holding `level.xml` with the given text, removed again at the end.
class levelDir : public scratchDir {
public:
    // The base class is built first, so the directory exists by the time level.xml is written into
    // it.
    explicit levelDir(const std::string& description) { write("level.xml", description); }
};

// Everything load may set, as text, to see that a refused level changes nothing.
std::string state(niveau& level) {
    // Two levels compare equal when these texts do. Pictures enter by width and blocks by their
    // number and the drawn board, so a field that load starts to fill has to be added here to be
    // covered by the refusal tests.
    std::ostringstream text;
    text << level.sizex << 'x' << level.sizey << ' ' << level.casex << 'x' << level.casey << " win "
         << level.winEffect.isPredefined << level.winEffect.predefinedKind
         << level.winEffect.customEffect << " escape " << level.escapeEffect.isPredefined
         << level.escapeEffect.predefinedKind << " pictures " << level.background.getSize().x << ','
         << level.foreground.getSize().x << " blocks " << level.blocks.size() << picture(level);
    return text.str();
}

// Something in every field load fills but the board size, which the refused levels below
// would change, so that "unchanged" means something.
void fillSomehow(niveau& level) {
    // The values are chosen to differ from a fresh level: kind 2 instead of 0, a custom effect
    // instead of a predefined one, a background 3 pixels wide and one block. A load that reset the
    // level before failing would therefore be noticed.
    level.winEffect.predefinedKind = 2;
    level.escapeEffect = effectContainer(std::string("custom"));
    level.background.create(3, 3);
    block b;
    carre c(20, 0, 20, 32);
    b.addCarre(c);
    level.blocks.push_back(b);
}

// Loads the description into a level that already holds something. Returns the C string the
// load threw, or null when it loaded; a refused load must leave the level as it was.
const char* refusal(const std::string& description) {
    levelDir dir(description);
    niveau level;
    fillSomehow(level);
    // Taken after filling and right before load, so any difference found later comes from load
    // itself.
    std::string before = state(level);
    try {
        level.load(dir.path);
    } catch (const char* message) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. The pointer is handed on after the level and its directory
        // are gone, so the message has to outlive both, as a string literal does.
        EXPECT_EQ(state(level), before);
        return message;
    }
    // Null fits EXPECT_STREQ, which treats it as equal only to another null, so tables can use
    // nullptr for "loads". An exception of another type is not caught here and fails the calling
    // test.
    return nullptr;
}

// Gives each pixel a colour that tells its place, so a picture cut from the wrong spot cannot pass
// by luck. Red and green are x and y modulo 256, and blue holds the multiples: pixel (300, 5)
// becomes 44, 5, 16. Colours stay distinct while both sides are at most 4096.
sf::Image numbered(unsigned width, unsigned height) {
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; y++) {
        for (unsigned x = 0; x < width; x++)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x % 256),
                                     static_cast<sf::Uint8>(y % 256),
                                     static_cast<sf::Uint8>((x / 256) * 16 + y / 256)));
    }
    return image;
}

} // namespace

// One description with each kind of element, checked field by field and then played. The block
// inside the unknown note element must not be read, which is why four blocks are expected and not
// five.
TEST(NiveauLoad, AWholeLevel) {
    levelDir dir(R"(<plateau sizex="32" sizey="32" casex="6" casey="4"/>
<winEffect predefined="cursorWave"/>
<escapeEffect predefined="flip3d"/>
<block type="fixed">
<carre x="0" y="0"/><carre x="1" y="0"/><carre x="2" y="0"/><carre x="3" y="0"/><carre x="4" y="0"/>
<carre x="5" y="0"/><carre x="0" y="1"/><carre x="5" y="1"/><carre x="0" y="2"/><carre x="5" y="2"/>
<carre x="0" y="3"/><carre x="1" y="3"/><carre x="2" y="3"/><carre x="3" y="3"/><carre x="4" y="3"/>
<carre x="5" y="3"/>
</block>
<block type="movable" direction="horizontal">
	<carre x="1" y="1"><possibleEndPosition x="3" y="1"/></carre>
	<carre x="2" y="1"><possibleEndPosition x="4" y="1"/></carre>
</block>
<block><carre x="1" y="2"/></block>
<block solidity="2"><carre x="2" y="2"/></block>
<note text="ignored"><block><carre x="4" y="2"/></block></note>
)");
    niveau level;
    level.load(dir.path);
    // Fixed squares show as #, free cells as dots, and movable blocks as letters in file order:
    // the pair is A, the two single squares are B and C.
    EXPECT_EQ(picture(level), joined({"######", "#AA..#", "#BC..#", "######"}));
    EXPECT_EQ(level.casex * level.sizex, 192);
    EXPECT_EQ(level.casey * level.sizey, 128);
    EXPECT_TRUE(level.winEffect.isPredefined);
    EXPECT_EQ(level.winEffect.predefinedKind, 1);
    EXPECT_EQ(level.escapeEffect.predefinedKind, 3);
    ASSERT_EQ(level.blocks.size(), 4u);
    // The checks below step through the blocks in the order of the file: the wall, the pair, the
    // block without attributes, the one with solidity 2.
    auto b = level.blocks.begin();
    EXPECT_FALSE(b->movable);
    ++b;
    EXPECT_EQ(b->direction, 1);
    // A target belongs to the square it is written in, so each half of the pair has one, not two.
    EXPECT_EQ(b->carres.front().nbPossibleEndPositions, 1);
    EXPECT_EQ(b->carres.front().width, 32);
    ++b;
    EXPECT_TRUE(b->movable);
    EXPECT_EQ(b->direction, 0);
    EXPECT_EQ(b->solidity, 0);
    ++b;
    EXPECT_EQ(b->solidity, 2);
    // The pair stands on cells 1 and 2 while its targets are 3 and 4, so the level must not count
    // as solved before it is played.
    EXPECT_FALSE(level.isGood());

    // It plays: the pair slides onto its targets and the level is solved.
    std::ostringstream report;
    // With cells of 32 pixels, 48 lies in the middle of cell 1 and 112 in the middle of cell 3.
    // The pointer thus travels 64 pixels, or two cells, which takes the pair from cells 1 and 2 to
    // 3 and 4. The last frame has the flag off.
    EXPECT_EQ(playFrames(level,
                         {frame{48, 48, true}, frame{112, 48, true}, frame{112, 48, true},
                          frame{112, 48, true}, frame{112, 48, false}},
                         report),
              1);
    EXPECT_EQ(picture(level), joined({"######", "#..AA#", "#BC..#", "######"}));
}

// A word counts only in its exact spelling and only for an element that knows it: flip3d gives 3
// for escapeEffect but changes nothing for winEffect.
TEST(NiveauLoad, EffectWordsDependOnTheElement) {
    struct row {
        int line;
        const char* element;
        const char* word;
        int expected; // after a first choice of cursorWave
    } rows[] = {
        {__LINE__, "winEffect", "NONE", 0},
        {__LINE__, "winEffect", "cursorWave", 1},
        {__LINE__, "winEffect", "progressiveBlur", 1}, // not a win effect: no change
        {__LINE__, "winEffect", "flip3d", 1},
        {__LINE__, "winEffect", "none", 1},
        {__LINE__, "escapeEffect", "NONE", 0},
        {__LINE__, "escapeEffect", "progressiveBlur", 2},
        {__LINE__, "escapeEffect", "flip3d", 3},
        {__LINE__, "escapeEffect", "Flip3d", 1},
        {__LINE__, "escapeEffect", "", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::string element = r.element;
        // The element is written twice, first with cursorWave, so an expected 1 means the second
        // word was passed over and the earlier choice kept. The extra attribute holds a valid word
        // under another name: if load read it, kinds would drop to 0.
        levelDir dir("<" + element + " predefined=\"cursorWave\"/><" + element + " predefined=\"" +
                     r.word + "\" other=\"NONE\"/>");
        niveau level;
        level.load(dir.path);
        effectContainer& chosen = element == "winEffect" ? level.winEffect : level.escapeEffect;
        // The element that is not named must stay at its default, which catches a word stored in
        // the wrong effect.
        effectContainer& other = element == "winEffect" ? level.escapeEffect : level.winEffect;
        EXPECT_TRUE(chosen.isPredefined);
        EXPECT_EQ(chosen.predefinedKind, r.expected);
        EXPECT_TRUE(other.isPredefined);
        EXPECT_EQ(other.predefinedKind, 0);
    }
}

// The last block of a level and its squares, as text.
std::string lastBlock(niveau& level) {
    if (level.blocks.empty())
        return "no block";
    block& b = level.blocks.back();
    std::ostringstream text;
    // Gives for example "movable d0 s0 at 80,60 40x20 on -1,2". Squares are in pixels and targets
    // in cells, and a target coordinate that was not given shows as -1.
    text << (b.movable ? "movable" : "fixed") << " d" << b.direction << " s" << b.solidity;
    for (carre& c : b.carres) {
        text << " at " << c.x << ',' << c.y << ' ' << c.width << 'x' << c.height;
        for (const position& p : c.possibleEndPositions)
            text << " on " << p.x << ',' << p.y;
    }
    return text.str();
}

TEST(NiveauLoad, WordsNumbersAndDefaults) {
    // Of a repeated attribute the last one counts: x="1" x="3" puts the square at 96. Text that is
    // no number reads as 0, even after a good value, so solidity "-2.7" followed by "x" ends at 0.
    // Unknown elements and attributes in other letter case are skipped.
    struct row {
        int line;
        const char* description;
        const char* expected;
    } rows[] = {
        {__LINE__, R"(<block><carre/></block>)", "movable d0 s0 at 0,0 32x32"},
        // A plateau before the block gives its squares their size and place...
        {__LINE__, R"(<plateau sizex="40" sizey="20"/><block><carre x="2" y="3"/></block>)",
         "movable d0 s0 at 80,60 40x20"},
        // ...one after it changes the board but not the squares already read.
        {__LINE__, R"(<block><carre x="2" y="3"/></block><plateau sizex="40" sizey="20"/>)",
         "movable d0 s0 at 64,96 32x32"},
        {__LINE__, R"(<block><carre x="1.5" y="0.99"/></block>)", "movable d0 s0 at 48,31 32x32"},
        {__LINE__, R"(<block><carre x="-0.5" y="-0.99"/></block>)",
         "movable d0 s0 at -16,-31 32x32"},
        {__LINE__, R"(<block><carre x="abc" y="2"/></block>)", "movable d0 s0 at 0,64 32x32"},
        {__LINE__, R"(<block><carre x="1" x="3" y="0"/></block>)", "movable d0 s0 at 96,0 32x32"},
        {__LINE__, R"(<block><carre><possibleEndPosition y="2"/></carre></block>)",
         "movable d0 s0 at 0,0 32x32 on -1,2"},
        {__LINE__, R"(<block><carre><possibleEndPosition x="2.9" y="-1.9"/></carre></block>)",
         "movable d0 s0 at 0,0 32x32 on 2,-1"},
        {__LINE__,
         R"(<block><carre><possibleEndPosition/><possibleEndPosition x="1"/></carre></block>)",
         "movable d0 s0 at 0,0 32x32 on -1,-1 on 1,-1"},
        {__LINE__, R"(<block type="fixed" direction="horizontal"><carre/></block>)",
         "fixed d1 s0 at 0,0 32x32"},
        {__LINE__, R"(<block type="fixed" type="movable" direction="vertical"><carre/></block>)",
         "movable d2 s0 at 0,0 32x32"},
        // Unknown words keep what was read before.
        {__LINE__, R"(<block type="fixed" type="Movable" direction="vertical" direction="up"/>)",
         "fixed d2 s0"},
        {__LINE__, R"(<block direction="horizontal" direction="multi" solidity="2.7"/>)",
         "movable d0 s2"},
        {__LINE__, R"(<block solidity="-2.7" solidity="x" Solidity="4"/>)", "movable d0 s0"},
        {__LINE__, R"(<block solidity="-2.7"/>)", "movable d0 s-2"},
        {__LINE__, R"(<block><square/><carre x="1" X="2"><target x="3"/></carre></block>)",
         "movable d0 s0 at 32,0 32x32"},
        {__LINE__, R"(<block><carre/><carre x="1"/></block>)",
         "movable d0 s0 at 0,0 32x32 at 32,0 32x32"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        levelDir dir(r.description);
        niveau level;
        level.load(dir.path);
        EXPECT_EQ(lastBlock(level), r.expected);
        // The number of targets is kept beside the list itself, so the two are compared for each
        // square, including those without targets.
        for (block& b : level.blocks) {
            for (carre& c : b.carres)
                EXPECT_EQ(c.nbPossibleEndPositions,
                          static_cast<int>(c.possibleEndPositions.size()));
        }
    }
}

// The second plateau leaves sizex at 40 from the first one and replaces casex 5 by 7. Neither
// names sizey, which keeps its default of 32.
TEST(NiveauLoad, LaterPlateauOverridesOnlyWhatItNames) {
    levelDir dir(R"(<plateau sizex="40" casex="5"/><plateau casex="7" casey="3"/>)");
    niveau level;
    level.load(dir.path);
    EXPECT_EQ(level.sizex, 40);
    EXPECT_EQ(level.sizey, 32);
    EXPECT_EQ(level.casex, 7);
    EXPECT_EQ(level.casey, 3);
}

TEST(NiveauLoad, SeveralSquaresAndTargets) {
    levelDir dir(R"(<block><carre x="0" y="0"/><carre x="1" y="0"/></block>
<block><carre x="2" y="0">
<possibleEndPosition x="5" y="5"/><possibleEndPosition x="2" y="0"/>
</carre></block>)");
    niveau level;
    level.load(dir.path);
    ASSERT_EQ(level.blocks.size(), 2u); // touching blocks stay two blocks
    EXPECT_EQ(level.blocks.front().carres.size(), 2u);
    EXPECT_EQ(level.blocks.back().carres.front().nbPossibleEndPositions, 2);
    // The block stands on (2, 0), its second target, so being on any one of them is enough and
    // their order does not matter.
    EXPECT_TRUE(level.blocks.back().isGood()); // on the second of its targets
    // The shift is in pixels: 5 down, with free room below on the default board. Looking at the
    // last square afterwards shows that the whole block moved, not just its first square.
    EXPECT_TRUE(level.tryMovement(level.blocks.front(), 0, 5));
    EXPECT_EQ(level.blocks.front().carres.back().y, 5); // both squares went
}

// Elements are read only at the top level of the description. Inside a wrapper they are skipped
// like any unknown element, without an error, so the result equals a new level with its default
// board of 10 cells of 32 pixels.
TEST(NiveauLoad, WrappedElementsGiveAnEmptyLevel) {
    levelDir dir(R"(<level><plateau sizex="40" casex="3"/><foreground src="f.png"/>
<winEffect predefined="cursorWave"/><block><carre/></block></level>)");
    niveau level;
    level.load(dir.path);
    niveau fresh;
    EXPECT_EQ(state(level), state(fresh));
    EXPECT_EQ(level.casex * level.sizex, 320);
    EXPECT_TRUE(level.blocks.empty());
}

// Two rows have a complete plateau before the faulty part. Its sizex of 40 must not reach the
// level, so load may not store values until the whole description has been read.
TEST(NiveauLoad, ReaderFailuresPassThroughAndChangeNothing) {
    struct row {
        int line;
        const char* description;
        const char* message;
    } rows[] = {
        {__LINE__, "<plateau sizex=\"40\"/>\n<block><carre/>", "error end of file"},
        {__LINE__, "<plateau sizex=\"40\"/>\r\n<block/>\r\n", "error \"<\" expected"},
        {__LINE__, "<block><carre></block>", "incorrect close tags"},
        {__LINE__, "<?xml version=\"1.0\"?><block/>", "error \"=\" expected"},
        {__LINE__, "<background src=img/back.png/>", "error \">\" expected"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_STREQ(refusal(r.description), r.message);
    }

    // A missing file is reported by a std::string, not a C string, so refusal() would not catch it
    // and the same check is written out here.
    niveau level;
    fillSomehow(level);
    std::string before = state(level);
    const scratchDir dir;
    const std::string missing = dir / "no such level";
    try {
        level.load(missing);
        // Reached only when load does not throw. Without it, a load that quietly accepted the
        // missing file would pass unless it changed the level.
        ADD_FAILURE() << "loaded";
    } catch (const std::string& message) {
        EXPECT_EQ(message, "error with the filename:" + missing + "/level.xml");
    }
    EXPECT_EQ(state(level), before);
}

// Cell size times number of cells may reach 8192 pixels on each axis: 4096 x 2 loads, while 1024 x
// 9 = 9216 and 2 x 4097 = 8194 do not. The product of 65536 and 65536 is 2^32, which 32 bits cut
// to 0, so it has to be tested in a wider type.
TEST(NiveauLoad, UnplayableNumbersAreRefused) {
    const char* invalid = "error invalid board size";
    const char* range = "error number out of range";
    // With cells of 32 pixels, x = 31260 is pixel 1000320, the last place allowed, and 31261 is
    // 1000352. Targets obey the same limits although they are stored in cells. 2147483647 is the
    // largest int and loads as solidity, while 3e9 does not fit, and 1e400 is too large even for a
    // double.
    struct row {
        int line;
        const char* description;
        const char* message; // null: the level loads
    } rows[] = {
        {__LINE__, R"(<plateau sizex="0"/>)", invalid},
        {__LINE__, R"(<plateau sizey="-32"/>)", invalid},
        {__LINE__, R"(<plateau sizex="0.9"/>)", invalid}, // truncated to 0
        {__LINE__, R"(<plateau casex="0"/>)", invalid},
        {__LINE__, R"(<plateau casey="-1"/>)", invalid},
        {__LINE__, R"(<plateau sizex="abc"/>)", invalid},
        {__LINE__, R"(<plateau sizex="8193" casex="1"/>)", invalid},
        {__LINE__, R"(<plateau sizex="8192" casex="1" sizey="1" casey="8192"/>)", nullptr},
        {__LINE__, R"(<plateau sizex="1024" casex="9"/>)", invalid},
        {__LINE__, R"(<plateau sizey="4096" casey="2"/>)", nullptr},
        {__LINE__, R"(<plateau sizey="2" casey="4097"/>)", invalid},
        {__LINE__, R"(<plateau sizex="65536" casex="65536"/>)", invalid}, // product overflows int
        // Checked once everything is read: a later plateau can mend an earlier one...
        {__LINE__, R"(<plateau sizex="0"/><plateau sizex="16"/>)", nullptr},
        // ...but not the squares read in between, which took the bad cell size.
        {__LINE__, R"(<plateau sizex="0"/><block><carre/></block><plateau sizex="16"/>)", invalid},
        {__LINE__, R"(<plateau sizey="-3"/><block><carre/></block><plateau sizey="16"/>)", invalid},
        {__LINE__, R"(<plateau sizex="1e12"/>)", range},
        {__LINE__, R"(<plateau casey="-3e9"/>)", range},
        {__LINE__, R"(<plateau sizex="1e400"/>)", range},
        {__LINE__, R"(<block solidity="3e9"><carre/></block>)", range},
        {__LINE__, R"(<block solidity="2147483647"><carre/></block>)", nullptr},
        {__LINE__, R"(<block><carre x="1e12"/></block>)", range},
        {__LINE__, R"(<block><carre y="1e400"/></block>)", range},
        {__LINE__, R"(<block><carre x="-1e400"/></block>)", range},
        // A square may stand up to a million pixels off the 320-pixel board.
        {__LINE__, R"(<block><carre x="31260"/></block>)", nullptr}, // at 320 + 1000000
        {__LINE__, R"(<block><carre x="31261"/></block>)", range},
        {__LINE__, R"(<block><carre y="-31250"/></block>)", nullptr}, // at -1000000
        {__LINE__, R"(<block><carre y="-31250.1"/></block>)", range},
        {__LINE__, R"(<block><carre><possibleEndPosition x="31260"/></carre></block>)", nullptr},
        {__LINE__, R"(<block><carre><possibleEndPosition x="31261"/></carre></block>)", range},
        {__LINE__, R"(<block><carre><possibleEndPosition y="-31251"/></carre></block>)", range},
        {__LINE__, R"(<block><carre><possibleEndPosition x="1e10"/></carre></block>)", range},
        {__LINE__, R"(<block><carre><possibleEndPosition y="1e400"/></carre></block>)", range},
        // The size error is found first, whatever the order in the file.
        {__LINE__, R"(<block><carre x="31261"/></block><plateau casex="0"/>)", invalid},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // Each row is loaded into a filled level, so a refusal is checked both for its message and
        // for leaving the level as it was.
        EXPECT_STREQ(refusal(r.description), r.message);
    }
}

// Each square carries a picture of its own and is drawn on its own.
TEST(NiveauLoad, SquaresAreBoundedInNumberAndArea) {
    // Builds many blocks of one square each, all on cell (0, 0). Squares that overlap are no
    // reason for refusal, so the board can stay small while the number grows.
    auto blocks = [](const char* plateau, int count) {
        std::string description = plateau;
        for (int i = 0; i < count; i++)
            description += "<block><carre/></block>";
        return description;
    };
    std::string squares = "<block>";
    // The same 65537 squares in a single block: the limit is on squares in the whole level, not on
    // blocks or on squares for each block.
    for (int i = 0; i < 65537; i++)
        squares += "<carre/>";
    squares += "</block>";
    const char* many = "error too many squares";
    const char* area = "error too much square area";
    // With cells of one pixel, 65536 squares cover only 65536 pixels, so these rows meet the limit
    // on number without coming near the one on area.
    const char* tiny = R"(<plateau sizex="1" sizey="1"/>)";
    // The area limit is that of the largest board, 8192 x 8192 = 67108864 pixels. One cell can
    // fill it, so two are too many. Squares of 128 x 128 have 16384 pixels, and 4096 of them fill
    // it exactly. 4097 is far below the limit on number, so only the area can refuse it.
    struct row {
        int line;
        std::string description;
        const char* message; // null: the level loads
    } rows[] = {
        {__LINE__, blocks(tiny, 65536), nullptr},
        {__LINE__, blocks(tiny, 65537), many},
        {__LINE__, squares, many}, // in one block
        {__LINE__, blocks(R"(<plateau sizex="8192" sizey="8192" casex="1" casey="1"/>)", 2), area},
        // 4097 squares of 128 x 128 pixels: one more than covers the largest board.
        {__LINE__, blocks(R"(<plateau sizex="128" sizey="128" casex="8" casey="8"/>)", 4097), area},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_STREQ(refusal(r.description), r.message);
    }
}

// The squares cover each way of meeting the picture's edge. The one at cell 0 lies fully inside;
// those at x = 32 cross the right edge at 48; the one at x = 1.25 starts at pixel 40 and y = 64,
// leaving 8 columns and 16 rows of picture.
TEST(NiveauLoad, SquaresCarryTheForegroundUnderThem) {
    levelDir dir(R"(<plateau casex="4" casey="3"/>
<foreground src="front.png"/>
<background src="back.png"/>
<block type="fixed"><carre x="0" y="0"/></block>
<block><carre x="1" y="0"/><carre x="1" y="1"/></block>
<block><carre x="1.25" y="2"/></block>)");
    // Smaller than the board: 48 wide, 80 high.
    const sf::Image front = numbered(48, 80);
    // Both pictures have to be in the directory before load runs, since it opens them by the names
    // in the description.
    ASSERT_TRUE(front.saveToFile(dir.path + "/front.png"));
    ASSERT_TRUE(numbered(128, 96).saveToFile(dir.path + "/back.png"));
    niveau level;
    level.load(dir.path);
    EXPECT_EQ(level.background.getSize(), sf::Vector2u(128, 96));
    EXPECT_EQ(level.foreground.getSize(), sf::Vector2u(48, 80));
    ASSERT_EQ(level.blocks.size(), 3u);
    struct piece {
        carre* square;
        int x, y;
    };
    // Pointers to the squares inside the level, valid as long as no block or square is added or
    // removed before the loop below ends.
    std::vector<piece> pieces;
    for (block& b : level.blocks) {
        for (carre& c : b.carres)
            pieces.push_back({&c, c.x, c.y});
    }
    for (const piece& p : pieces) {
        SCOPED_TRACE(testing::Message() << "square at " << p.x << "," << p.y);
        // Stops the test on a wrong size, because getPixel does not check its coordinates and the
        // loops below would read past the image.
        ASSERT_EQ(p.square->img.getSize(), sf::Vector2u(32, 32));
        for (int j = 0; j < 32; j++) {
            for (int i = 0; i < 32; i++) {
                int sx = p.x + i, sy = p.y + j;
                // The coordinates are tested first, so getPixel on front is never asked for a
                // place outside 48 x 80. Where the picture does not reach, the square has to be
                // white.
                sf::Color expected = sx < 48 && sy < 80 ? front.getPixel(sx, sy) : sf::Color::White;
                ASSERT_EQ(p.square->img.getPixel(i, j), expected) << i << "," << j;
            }
        }
    }
}

// A width of 3 means the old background was kept, 40 that p.png was loaded, and 0 that a later
// picture failed and left none. The last src counts even when it fails: a good foreground followed
// by bad.png gives white squares, while a missing one followed by p.png gives red.
TEST(NiveauLoad, PicturesThatDoNotLoad) {
    struct row {
        int line;
        const char* description;
        unsigned backgroundWidth;
        bool whiteSquares;
    } rows[] = {
        {__LINE__, R"(<block><carre/></block>)", 3, true},
        {__LINE__, R"(<foreground src="missing.png"/><block><carre/></block>)", 3, true},
        {__LINE__,
         R"(<foreground src="missing.png"/><foreground src="p.png"/><block><carre/></block>)", 3,
         false},
        {__LINE__, R"(<foreground src="p.png"/><foreground src="bad.png"/><block><carre/></block>)",
         3, true},
        {__LINE__, R"(<background src="p.png"/><block><carre/></block>)", 40, true},
        {__LINE__, R"(<background src="p.png"/><background src="bad.png"/><block><carre/></block>)",
         0, true},
        {__LINE__, R"(<background source="p.png"/><block><carre/></block>)", 3, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        levelDir dir(r.description);
        sf::Image red;
        red.create(40, 40, sf::Color::Red);
        ASSERT_TRUE(red.saveToFile(dir.path + "/p.png"));
        // Text under a picture name: the file opens but cannot be decoded, unlike missing.png,
        // which is never written.
        std::ofstream(dir.path + "/bad.png") << "not a picture";
        // Pictures already there, to be replaced or kept: a failed load must not leave one
        // with its old size and no pixels.
        niveau level;
        // Set before load, with a width no file here has, so a kept background can be told from a
        // loaded one.
        level.background.create(3, 3, sf::Color::Blue);
        level.foreground.create(3, 3, sf::Color::Blue);
        level.load(dir.path);
        EXPECT_EQ(level.background.getSize().x, r.backgroundWidth);
        // An empty image has no pixels to point at, so the pointer is checked only when the size
        // claims there are some.
        if (level.background.getSize().x > 0) { // a size with its pixels
            EXPECT_NE(level.background.getPixelsPtr(), nullptr);
        }
        carre& c = level.blocks.front().carres.front();
        // Pixel (5, 5) lies outside the old 3 x 3 blue picture but inside the 40 x 40 red one, so
        // it is red only if p.png ended up as the foreground.
        EXPECT_EQ(c.img.getPixel(5, 5), r.whiteSquares ? sf::Color::White : sf::Color::Red);
    }
}
