// The looks a level source gives its pictures: themes, the key, captions, emblems and vehicles,
// measured in the pictures the art draws from a source as make does.
#include "blockArt.hpp"
#include "canvasPixel.hpp"
#include "caption.hpp"
#include "emblems.hpp"
#include "interfaceArt.hpp"
#include "levelFiles.hpp"
#include "levelSource.hpp"
#include "scratchDir.hpp"
#include "themes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

// Alpha counts too: two pixels of the same colour but different opacity are unequal.
bool operator==(pixel a, pixel b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Straight-line distance between two colours as points in RGB. With channels from 0 to 1, black
// and white are about 1.73 apart, which gives the scale for the 0.3 asked of the themes below.
double distance(rgb a, rgb b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

// Compares doubles exactly, so it holds only when a scene carries a theme's colour over without
// recomputing it.
bool same(rgb a, rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The scene make draws from a level source: its level.xml read back by the game's loader.
levelScene sceneFrom(const std::string& source) {
    // A refusal thrown while parsing, writing the XML or loading passes straight to the caller,
    // and the scratch directory is still removed. The tests of refused looks rely on that.
    const levelSource level = parseLevelSource(source, "test.level");
    scratchDir dir;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before loadScene opens it.
    std::ofstream(dir.path + "/level.xml") << levelXml(level);
    // The looks come from the parsed source and are handed over beside the directory. The
    // directory lives until the function returns, so it is there for the whole load.
    return loadScene(dir.path, level.looks);
}

// A board `columns` cells wide and three high, walled all round, with a block and its target.
std::string walledRow(int columns, int cell, const std::string& looks) {
    // `looks` must be empty or end in a newline, because "cell:" follows it directly. `columns`
    // must be at least 4: below that the count of dots turns negative and the cast makes it huge.
    // With 5 columns the middle row is #A.a#.
    const std::string wall(static_cast<std::size_t>(columns), '#');
    return looks + "cell: " + std::to_string(cell) + "\n\nboard:\n" + wall + "\n#A" +
           std::string(static_cast<std::size_t>(columns - 4), '.') + "a#\n" + wall + "\n";
}

TEST(artLooks, everyThemesKeyColourStandsApartFromItsOtherBlocks) {
    for (const levelTheme& t : themes()) {
        SCOPED_TRACE(t.name);
        // Without this an empty colour list would skip the loop below and the theme would pass
        // unchecked.
        ASSERT_FALSE(t.colours.blocks.empty());
        for (const rgb& other : t.colours.blocks) {
            EXPECT_GT(distance(t.colours.key, other), 0.3);
        }
        EXPECT_GT(distance(t.colours.key, t.colours.plain), 0.3);
    }
}

TEST(artLooks, unknownThemesAndEmblemsAreRefusedByName) {
    const struct {
        int line;
        std::string looks;
        std::string refusal; // empty: drawn
    } rows[] = {
        {__LINE__, "", ""},
        {__LINE__, "theme: marble\nemblem: car\n", ""},
        {__LINE__, "theme: velvet\n", "unknown theme \"velvet\"; the themes are stone, slate"},
        {__LINE__, "emblem: kite\n", "unknown emblem \"kite\"; the emblems are play, plus"},
        {__LINE__, "theme: asphalt\nemblem: cars\n", "unknown emblem \"cars\""},
    };
    // The source is the same walled row for all the cases, so the looks alone decide whether it is
    // drawn or refused.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string source = walledRow(5, 40, row.looks);
        if (row.refusal.empty()) {
            EXPECT_NO_THROW(sceneFrom(source));
            continue;
        }
        try {
            sceneFrom(source);
            // Reached only when nothing was thrown. It records a failure without throwing, so the
            // catch below does not swallow it.
            ADD_FAILURE() << "drawn";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 can match only at the very start, so this asks whether the
            // message begins with the expected text. The rest of the message, such as further
            // theme names, is left free.
            EXPECT_EQ(std::string(e.what()).rfind(row.refusal, 0), 0u) << e.what();
        }
    }
}

TEST(artLooks, onlyTheKeyTakesTheKeyColour) {
    // Three blocks with targets and one without; K is the key when the source names it.
    const std::string board = "\nboard:\n########\n#AB.KC.#\n#a.b.k.#\n########\n";
    for (const levelTheme& t : themes()) {
        for (const bool keyed : {true, false}) {
            SCOPED_TRACE(std::string(t.name) + (keyed ? " with a key" : " without a key"));
            const levelScene s = sceneFrom(std::string("theme: ") + t.name + "\n" +
                                           (keyed ? "key: K\n" : "") + board);
            // Four letters stand on the board and the walls make the fifth block. The checks below
            // expect C at index 3 and K last, although K stands before C on the board.
            ASSERT_EQ(s.blocks.size(), 5u);
            int keyColoured = 0;
            for (const sceneBlock& p : s.blocks) {
                // The comparison adds 1 or 0, so this counts the blocks in the key colour. Without
                // a key the count must be 0, which shows that the colour is held back and not
                // given to an ordinary block.
                keyColoured += same(p.colour, t.colours.key);
                EXPECT_EQ(p.key, keyed && &p == &s.blocks.back());
            }
            EXPECT_EQ(keyColoured, keyed ? 1 : 0);
            EXPECT_TRUE(same(s.blocks[3].colour, t.colours.plain)) << "C has no target";
        }
    }
}

TEST(artLooks, captionIsDrawnInTheBottomRowOrRefusedWhenTooLong) {
    // 104 characters, and 314 for the three joined below. The room is columns times cell: 18 cells
    // of 64 give 1152 pixels, where the shorter text fits, while 5 cells of 64 (320) or 18 of 32
    // (576) are too narrow for it.
    const std::string hundred = "Every block of this board has a place of its own, and the red one "
                                "must reach its outline before the rest";
    const std::string threeHundred = hundred + " " + hundred + " " + hundred;
    const struct {
        int line;
        std::string caption;
        int columns;
        int cell;
        bool fits;
    } rows[] = {
        {__LINE__, "Drag the red block onto its outline", 5, 64, true},
        {__LINE__, "Drag the red block onto its outline", 18, 64, true},
        {__LINE__, "Hatched blocks pass through each other", 5, 64, true},
        {__LINE__, "Short", 5, 32, true},
        {__LINE__, hundred, 5, 64, false},
        {__LINE__, hundred, 18, 64, true},
        {__LINE__, threeHundred, 18, 64, false},
        {__LINE__, hundred, 18, 32, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string source =
            walledRow(row.columns, row.cell, "caption: " + row.caption + "\n");
        if (!row.fits) {
            try {
                sceneFrom(source);
                ADD_FAILURE() << "drawn";
            } catch (const std::runtime_error& e) {
                // The whole caption has to appear in quotes in the message, so that the author of
                // a level can find which one to shorten.
                EXPECT_NE(std::string(e.what()).find("\"" + row.caption + "\""), std::string::npos)
                    << e.what();
            }
            continue;
        }
        levelScene s = sceneFrom(source);
        const canvas with = backgroundPicture(s);
        // The same scene is drawn again with nothing but the caption removed, so any pixel that
        // differs belongs to the caption.
        s.caption.clear();
        const canvas without = backgroundPicture(s);
        int changed = 0;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                if (!(at(with, x, y) == at(without, x, y))) {
                    // The bottom row starts at (3 - 1) * 64 = 128 for cells of 64. ASSERT stops at
                    // the first stray pixel instead of reporting thousands.
                    ASSERT_GE(y, (s.casey - 1) * s.sizey) << "drawn outside the bottom row";
                    ++changed;
                }
            }
        }
        // At least some text must have been drawn: more than a quarter of one cell's pixels, which
        // is 1024 for cells of 64 and 256 for cells of 32.
        EXPECT_GT(changed, s.sizey * s.sizey / 4);
    }
}

TEST(artLooks, captionNeedsABottomRowOfWalls) {
    // The gap in the middle of the last row is what breaks the wall there. The top row is whole,
    // so a caption is not moved up to it.
    EXPECT_THROW(sceneFrom("caption: Short\ncell: 40\n\nboard:\n#####\n#A.a#\n##.##\n"),
                 std::runtime_error);
}

TEST(artLooks, captionPrefersOneLineAndBreaksTwoEvenly) {
    const struct {
        int line;
        std::string caption;
        double width;
        std::vector<std::string> lines;
    } rows[] = {
        {__LINE__, "Short", 320, {"Short"}},
        {__LINE__,
         "Drag the red block onto its outline",
         1152,
         {"Drag the red block onto its outline"}},
        {__LINE__,
         "Drag the red block onto its outline",
         320,
         {"Drag the red block", "onto its outline"}},
        {__LINE__, "The summit: all you have learnt", 320, {"The summit:", "all you have learnt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const std::optional<captionLayout> layout = fitCaption(row.caption, row.width, 64);
        // The layout is an optional and must hold a value before the next line reads through it,
        // hence ASSERT and not EXPECT.
        ASSERT_TRUE(layout);
        // Evenness is not the sole rule. Breaking after "The summit: all" would give 15 and 15
        // characters, yet the expected break comes after the colon, with 11 and 19. The other
        // split, 18 and 16, is the even one.
        EXPECT_EQ(layout->lines, row.lines);
    }
}

// A row of 40-pixel cells with two blocks, each with a target on its right.
levelScene twoTargets(bool firstIsKey) {
    levelScene s;
    s.sizex = s.sizey = 40;
    s.casex = 4;
    s.casey = 1;
    // Blocks stand in columns 0 and 2 and their targets in 1 and 3. Both have the same colour, so
    // a difference between the outlines comes from the key flag alone.
    for (int x : {0, 2}) {
        sceneBlock p;
        p.cells = {{x, 0}};
        p.targets = {{{x + 1, 0}}};
        p.colour = {0.85, 0.2, 0.2};
        s.blocks.push_back(p);
    }
    s.blocks[0].key = firstIsKey;
    return s;
}

// How much the brightness wanders along the straight top edge of a target's outline.
int outlineSpread(const canvas& c, int cellX) {
    // The extremes start reversed, at the highest and lowest possible sums, so the first pixel
    // sets both.
    int low = 255 * 3, high = 0;
    // Looks at 16 pixels in the middle of the edge, clear of the corners. A dashed line shows both
    // dash and gap there and so a wide spread, an unbroken one hardly any.
    for (int x = cellX * 40 + 12; x < cellX * 40 + 28; ++x) {
        const pixel p = at(c, x, 5); // the outline runs 12% of a cell inside the target
        low = std::min(low, p.r + p.g + p.b);
        high = std::max(high, p.r + p.g + p.b);
    }
    return high - low;
}

TEST(artLooks, keysTargetIsOutlinedWholeAndTheOthersDashed) {
    // Column 1 holds the first block's target and column 3 the second's. The limits of 30 and 150,
    // out of a possible 765, leave a wide band between whole and dashed.
    const canvas keyed = backgroundPicture(twoTargets(true));
    EXPECT_LT(outlineSpread(keyed, 1), 30) << "the key's outline is unbroken";
    EXPECT_GT(outlineSpread(keyed, 3), 150) << "another block's is dashed";
    const canvas plain = backgroundPicture(twoTargets(false));
    EXPECT_GT(outlineSpread(plain, 1), 150) << "without a key every outline is dashed";
}

TEST(artLooks, aKeysTargetHiddenUnderABlockIsShownOnTheWallBesideIt) {
    // The key A goes to the cell of column 3, row 1, under B at the start or free of it.
    const std::string goal = "goal:\n.....\n...a.\n.....\n";
    const struct {
        int line;
        std::string board;
        bool marked;
    } rows[] = {
        {__LINE__, "key: A\nboard:\n#####\n#A.B#\n#####\n", true},
        {__LINE__, "key: A\nboard:\n#####\n#AB.#\n#####\n", false},
        // Without a key nothing is the key's.
        {__LINE__, "board:\n#####\n#A.B#\n#####\n", false},
    };
    // Must equal the "cell: 64" put into the source below. The sampled pixel is then x = 3 * 64 +
    // 32 = 224 and y = 2 * 64 + 9 = 137, in the wall row under the target.
    const int cell = 64;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const canvas bg = backgroundPicture(sceneFrom("cell: 64\n" + row.board + goal));
        // The middle of the wall's edge below the target, where the bar lies.
        const pixel p = at(bg, 3 * cell + cell / 2, 2 * cell + cell * 15 / 100);
        // The mark counts as present when red leads both green and blue by more than 80. The
        // channels are printed on failure to show what was there instead.
        EXPECT_EQ(p.r > p.g + 80 && p.r > p.b + 80, row.marked) << p.r << " " << p.g << " " << p.b;
    }
}

TEST(artLooks, partsOfABlockApartAreLitAlike) {
    levelScene s;
    s.sizex = s.sizey = 40;
    s.casex = 1;
    s.casey = 3;
    sceneBlock p;
    // One block in two pieces, with the empty row 1 between them. Shading stretched over the
    // block's whole box would make the upper piece differ from the lower.
    p.cells = {{0, 0}, {0, 2}};
    p.colour = {0.2, 0.5, 0.8};
    s.blocks.push_back(p);
    const canvas fg = foregroundPicture(s);
    // Samples near the top, in the middle and near the bottom of a square. Adding 80, two cells,
    // gives the same spot in the lower piece.
    for (int y : {8, 20, 32}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(at(fg, 20, y) == at(fg, 20, 80 + y));
    }
}

TEST(artLooks, solidityGroupsAreHatchedTheirOwnWay) {
    levelScene s;
    for (int solidity : {0, 3, 1, 3}) {
        sceneBlock p;
        p.solidity = solidity;
        s.blocks.push_back(p);
    }
    s.blocks[3].movable = false; // a barrier that the group of 3 passes
    // Solidity 0 is an ordinary solid block and gets no hatching. Of the two groups, 1 takes the
    // first way although a block of 3 comes earlier in the list, so the order goes by value and
    // not by place.
    EXPECT_EQ(hatchingOf(s, 0), hatching::none);
    EXPECT_EQ(hatchingOf(s, 1), hatching::rising);
    EXPECT_EQ(hatchingOf(s, 3), hatching::falling) << "opposite to the other group";
    // Turns the one block of group 1 into a third member of group 3, which leaves a single group
    // in the scene.
    s.blocks[2].solidity = 3;
    EXPECT_EQ(hatchingOf(s, 3), hatching::rising) << "the only group keeps the first way";
}

TEST(artLooks, aBarrierSomeBlocksPassIsGlassNotWall) {
    const levelScene s = sceneFrom("fixed: G\nsolidity: G=1 A=1\ncell: 40\n\nboard:\n"
                                   "######\n#AG.a#\n######\n");
    const canvas bg = backgroundPicture(s);
    long barrier = 0, wall = 0;
    int darkest = 255 * 3, lightest = 0;
    // G stands in column 2, row 1, that is pixels 80 to 119 across and 40 to 79 down. The loops
    // keep 2 pixels off its edges, which leaves 36 by 36.
    for (int y = 42; y < 78; ++y) {
        for (int x = 82; x < 118; ++x) {
            // 40 pixels higher is the same spot in the wall square of the top row, so both sums
            // cover equal areas.
            const pixel g = at(bg, x, y), w = at(bg, x, y - 40);
            barrier += g.r + g.g + g.b;
            wall += w.r + w.g + w.b;
            darkest = std::min(darkest, g.r + g.g + g.b);
            lightest = std::max(lightest, g.r + g.g + g.b);
        }
    }
    // The difference is averaged per pixel over the three summed channels, so it must exceed 60
    // out of 765. An average alone could miss stripes, which is why the range of brightness is
    // checked next.
    EXPECT_GT(std::abs(barrier - wall) / (36 * 36), 60) << "not drawn as one more wall";
    EXPECT_GT(lightest - darkest, 200) << "hatched";
}

TEST(artLooks, vehiclesAreStraightSolidBlocksAlongTheirOneAxis) {
    const struct {
        int line;
        std::vector<position> cells;
        int direction;
        int solidity;
        bool vehicle;
    } rows[] = {
        {__LINE__, {{1, 1}, {2, 1}}, horizontalOnly, 0, true},
        {__LINE__, {{1, 1}, {1, 2}, {1, 3}}, verticalOnly, 0, true},
        {__LINE__, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, horizontalOnly, 0, true},
        {__LINE__, {{1, 1}, {2, 1}}, verticalOnly, 0, false},
        {__LINE__, {{1, 1}, {2, 1}}, anyDirection, 0, false},
        {__LINE__, {{1, 1}, {2, 1}}, horizontalOnly, 1, false},
        {__LINE__, {{1, 1}}, horizontalOnly, 0, false},
        {__LINE__, {{1, 1}, {3, 1}}, horizontalOnly, 0, false},
        {__LINE__, {{1, 1}, {2, 1}, {2, 2}}, horizontalOnly, 0, false},
    };
    // Each refused row breaks one condition: the wrong axis, free movement, a solidity other than
    // 0, a single square, a gap between squares, or a bend. Lengths of two, three and four squares
    // are all accepted.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        sceneBlock p;
        p.cells = row.cells;
        p.direction = row.direction;
        p.solidity = row.solidity;
        EXPECT_EQ(isVehicle(p), row.vehicle);
    }
}

TEST(artLooks, everyEmblemStrikesASignOfItsOwn) {
    const auto medal = [](const emblem* sign) {
        canvas c(80, 80);
        // An emblem whose drawing function does nothing, so passing a null sign gives the bare
        // medal to compare with.
        const emblem blank{"blank", [](cairo_t*, double) {}};
        paintMedal(c.cr(), sign ? *sign : blank, {0.8, 0.6, 0.3}, 40, 40, 34);
        return c;
    };
    const canvas blank = medal(nullptr);
    std::vector<canvas> drawn;
    for (const emblem& e : emblems()) {
        // Pushed in the order of emblems(), so drawn[i] is the medal of emblems()[i]. The loops
        // below depend on that pairing.
        drawn.push_back(medal(&e));
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(emblems()[i].name);
        // Compares addresses, so the lookup must return the list's own entry. Two emblems sharing
        // a name would fail here for at least one of them.
        EXPECT_EQ(&emblemNamed(emblems()[i].name), &emblems()[i]);
        // Runs up to and including i, and the turn j == i stands for the blank medal. For i = 2 it
        // compares with emblems 0 and 1 and then with the blank, so each pair is compared once.
        for (std::size_t j = 0; j <= i; ++j) {
            int differ = 0;
            for (int y = 0; y < 80; ++y) {
                for (int x = 0; x < 80; ++x) {
                    differ += !(at(drawn[i], x, y) == at(j == i ? blank : drawn[j], x, y));
                }
            }
            // More than 150 of the 6400 pixels must differ, so signs that vary by a few edge
            // pixels do not count as distinct.
            EXPECT_GT(differ, 150) << "against " << (j == i ? "a blank medal" : emblems()[j].name);
        }
    }
}

TEST(artLooks, coverBearsTheEmblemOnlyWhenThePackHasOne) {
    levelScene s = sceneFrom(walledRow(6, 40, "emblem: star\n"));
    const canvas with = coverPicture(s);
    // Clearing the emblem on the same scene leaves the board itself unchanged, so the covers may
    // differ only through the medal.
    s.emblem.clear();
    const canvas without = coverPicture(s);
    // The medal sits in the bottom right corner; the board's middle is the same on both.
    EXPECT_FALSE(at(with, coverSize - 42, coverSize - 42) ==
                 at(without, coverSize - 42, coverSize - 42));
    EXPECT_TRUE(at(with, coverSize / 2, coverSize / 2) ==
                at(without, coverSize / 2, coverSize / 2));
}

TEST(artLooks, cornerFadesFromBlackAtTheEdgeAndHoldsItsArrowThere) {
    const canvas corner = cornerPicture();
    EXPECT_EQ(cairo_image_surface_get_width(corner.surface()), cornerWidth);
    EXPECT_EQ(cairo_image_surface_get_height(corner.surface()), cornerHeight);
    // Alpha bounds are inclusive. They are exact at the left edge, where the shade must be fully
    // opaque, and loose where it fades.
    const struct {
        int line;
        int x, y;
        int lowestAlpha, highestAlpha;
    } rows[] = {
        {__LINE__, 0, 10, 255, 255},  // black at the window's edge
        {__LINE__, 0, 225, 255, 255}, // beside the neighbour's name too
        {__LINE__, 100, 30, 90, 200}, // the neighbouring cover shows through, darkened
        {__LINE__, 199, 100, 0, 10},  // clear towards the middle
        {__LINE__, 5, 249, 0, 40},    // and above the first level row
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const pixel p = at(corner, row.x, row.y);
        EXPECT_GE(p.a, row.lowestAlpha);
        EXPECT_LE(p.a, row.highestAlpha);
        // Checked at points away from the arrow, since the shade itself has to stay black however
        // transparent it is.
        EXPECT_EQ(p.r + p.g + p.b, 0) << "the shade is black";
    }
    int arrow = 0;
    for (int y = 80; y < 120; ++y) {
        for (int x = 0; x < 70; ++x) {
            // The shade has no red, so a red value above 200 can only come from the arrow. The
            // window is 70 by 40 pixels against the left edge, and more than 100 of its 2800
            // pixels must be that light.
            arrow += at(corner, x, y).r > 200;
        }
    }
    EXPECT_GT(arrow, 100) << "the arrow is in the dark outer part";
}

} // namespace
