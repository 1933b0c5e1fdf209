// Level pictures: what the background, foreground and snapshot show, measured in pixels.
#include "canvasPixel.hpp"
#include "levelArt.hpp"
#include "niveau.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Integer means per channel over one grid cell, whose top left pixel is (x * cell, y * cell). A
// 40-pixel cell has 1600 pixels, so a channel sums to at most 408000. The division truncates, so a
// mean alpha of 0 means that the alphas add up to less than cell * cell, not that each one is 0.
pixel cellMean(const canvas& c, int cell, int x, int y) {
    long r = 0, g = 0, b = 0, a = 0;
    for (int j = 0; j < cell; ++j) {
        for (int i = 0; i < cell; ++i) {
            const pixel p = at(c, x * cell + i, y * cell + j);
            r += p.r, g += p.g, b += p.b, a += p.a;
        }
    }
    const long n = long(cell) * cell;
    return {int(r / n), int(g / n), int(b / n), int(a / n)};
}

// With the defaults this is a movable block without a target. In `targets` the outer list holds
// the targets and each inner list the squares of one target.
sceneBlock blockOf(std::vector<position> cells, std::vector<std::vector<position>> targets = {},
                   bool movable = true) {
    sceneBlock p;
    p.cells = std::move(cells);
    p.targets = std::move(targets);
    p.movable = movable;
    p.colour = {0.85, 0.2, 0.2};
    return p;
}

// Cells are 40 pixels square here, so column n covers pixels 40n to 40n + 39 and y = 20 runs
// through the middle of the row.
levelScene rowOfCells(int columns) {
    levelScene s;
    s.sizex = s.sizey = 40;
    s.casex = columns;
    s.casey = 1;
    return s;
}

TEST(artLevel, foregroundJoinsSquaresOfOneBlockOnly) {
    levelScene s = rowOfCells(5);
    s.blocks = {blockOf({{0, 0}, {1, 0}}), blockOf({{2, 0}}), blockOf({{3, 0}}),
                blockOf({{4, 0}}, {}, false)};
    // Columns 0 and 1 are one block, 2 and 3 are blocks of one square, and 4 is fixed. Pixels 39
    // and 40 lie on either side of the first block's inner seam, 120 is where column 3 begins and
    // 100 is the middle of column 2.
    const canvas fg = foregroundPicture(s);
    EXPECT_EQ(at(fg, 40, 20).a, 255) << "seam inside one block";
    EXPECT_EQ(at(fg, 39, 20).a, 255);
    EXPECT_EQ(at(fg, 120, 20).a, 0) << "gap between two blocks";
    EXPECT_EQ(at(fg, 0, 20).a, 0) << "margin at the block's outer edge";
    EXPECT_EQ(at(fg, 100, 20).a, 255);
    EXPECT_EQ(cellMean(fg, 40, 4, 0).a, 0) << "fixed blocks are the background's";
}

TEST(artLevel, passThroughBlocksLetTheBoardShow) {
    levelScene s = rowOfCells(2);
    s.blocks = {blockOf({{0, 0}}), blockOf({{1, 0}})};
    s.blocks[1].solidity = 2;
    const canvas fg = foregroundPicture(s);
    EXPECT_EQ(at(fg, 20, 30).a, 255);
    // Two bounds together: the pixel must be clearly less than opaque, while the cell's mean alpha
    // above 60 keeps the block from fading to nothing.
    EXPECT_LT(at(fg, 60, 30).a, 200);
    EXPECT_GT(cellMean(fg, 40, 1, 0).a, 60);
}

TEST(artLevel, backgroundIsOpaqueAndMarksTargetsInTheBlockColour) {
    levelScene s = rowOfCells(4);
    s.blocks = {blockOf({{0, 0}}, {{{2, 0}}})};
    s.blocks[0].colour = {0.1, 0.3, 0.9};
    const canvas bg = backgroundPicture(s);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            ASSERT_EQ(at(bg, x, y).a, 255) << x << "," << y;
        }
    }
    // Column 2 is the target and column 3 bare floor. Blue has to rise while red may hardly do so,
    // which tells a tint in the block's colour from a mere lightening.
    const pixel target = cellMean(bg, 40, 2, 0), plain = cellMean(bg, 40, 3, 0);
    EXPECT_GT(target.b, plain.b + 15);
    EXPECT_LE(target.r, plain.r + 5);
    // The block's starting cell is plain floor under the block.
    const pixel start = cellMean(bg, 40, 0, 0);
    EXPECT_NEAR(start.b, plain.b, 2);
}

TEST(artLevel, wallsStandOutFromTheFloor) {
    levelScene s = rowOfCells(2);
    s.blocks = {blockOf({{0, 0}}, {}, false)};
    const canvas bg = backgroundPicture(s);
    const pixel wall = cellMean(bg, 40, 0, 0), floor = cellMean(bg, 40, 1, 0);
    // The three channels are summed, so 150 is an average lead of 50 in each.
    EXPECT_GT(wall.r + wall.g + wall.b, floor.r + floor.g + floor.b + 150);
}

TEST(artLevel, snapshotFitsTheLevelIntoTheBrowserPicture) {
    levelScene s = rowOfCells(10); // 400 x 40: scaled by 0.75 to 300 x 30, centred
    const canvas shot = snapshotPicture(s);
    EXPECT_EQ(cairo_image_surface_get_width(shot.surface()), snapshotWidth);
    EXPECT_EQ(cairo_image_surface_get_height(shot.surface()), snapshotHeight);
    // The scaled strip is 30 pixels high. Rows 93 and 126 lie just above and below it, and row 110
    // crosses it at both ends of the full width.
    EXPECT_EQ(at(shot, 150, 93).a, 0);
    EXPECT_EQ(at(shot, 0, 110).a, 255);
    EXPECT_EQ(at(shot, 299, 110).a, 255);
    EXPECT_EQ(at(shot, 150, 126).a, 0);
}

TEST(artLevel, sceneTakesCellsAndColoursFromTheLevel) {
    niveau level;
    // Width and height differ so that mixing them up shows: the square {3, 3} is placed at pixel
    // (120, 90), which gives back 3 and 3 only when x is divided by 40 and y by 30.
    level.sizex = 40;
    level.sizey = 30;
    auto addBlock = [&](std::vector<position> cells, std::vector<position> targets) {
        block b;
        for (const position& p : cells) {
            carre c(p.x * 40, p.y * 30, 40, 30);
            // The block's whole target list goes on each of its squares, and the counter is raised
            // along with the vector so that the two agree.
            for (const position& t : targets) {
                c.possibleEndPositions.push_back(t);
                ++c.nbPossibleEndPositions;
            }
            b.carres.push_back(c);
        }
        level.blocks.push_back(b);
    };
    addBlock({{2, 3}, {3, 3}}, {{5, 5}});
    addBlock({{1, 1}}, {});
    addBlock({{4, 1}}, {{1, 2}, {2, 2}});
    addBlock({{6, 1}}, {});
    // Added last, so dropping it leaves the indices of the other four as they were added.
    addBlock({}, {});
    const levelScene s = sceneOf(level);
    ASSERT_EQ(s.blocks.size(), 4u) << "a block without squares draws nothing";
    EXPECT_EQ(s.blocks[0].cells[1].x, 3);
    EXPECT_EQ(s.blocks[0].cells[1].y, 3);
    // The third block has one square with two possible end positions, and both belong to a single
    // target of two squares.
    ASSERT_EQ(s.blocks[2].targets.size(), 1u);
    EXPECT_EQ(s.blocks[2].targets[0].size(), 2u);
    EXPECT_TRUE(s.blocks[1].targets.empty());
    auto same = [](rgb a, rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    // Blocks with targets differ in colour from one another and from those without, while the two
    // without share one colour.
    EXPECT_FALSE(same(s.blocks[0].colour, s.blocks[2].colour));
    EXPECT_FALSE(same(s.blocks[0].colour, s.blocks[1].colour));
    EXPECT_TRUE(same(s.blocks[1].colour, s.blocks[3].colour));
}

TEST(artLevel, sceneRefusesSquaresOffTheGrid) {
    niveau level;
    block b;
    // The left edge at 48 is one and a half times the square's width of 32, so it falls between
    // two columns.
    b.carres.push_back(carre(48, 0, 32, 32));
    level.blocks.push_back(b);
    EXPECT_THROW(sceneOf(level), std::runtime_error);
}

} // namespace
