// Blocks: collision groups, empty blocks, operations that reach every square, and the shelves
// the board's atlas lays the squares' pictures out on.
#include "block.hpp"

#include <gtest/gtest.h>

namespace {

block oneSquare(int x, int y, int solidity) {
    block b;
    b.setSolidity(solidity);
    carre c(x, y, 32, 32);
    b.addCarre(c);
    return b;
}

// A layout as text: "page:left,top" for each picture ("page!" for one on a page of its own),
// then "|" and the size of each page.
std::string layoutText(const shelfLayout& layout) {
    std::string text;
    for (const shelfPlace& p : layout.places) {
        text += std::to_string(p.page);
        text += p.framed ? ":" + std::to_string(p.left) + "," + std::to_string(p.top) : "!";
        text += " ";
    }
    text += "|";
    for (const sf::Vector2u& page : layout.pages)
        text += " " + std::to_string(page.x) + "x" + std::to_string(page.y);
    return text;
}

} // namespace

TEST(BlockCollision, EqualNonZeroSolidityPassesThrough) {
    struct row {
        int line, ax, sa, bx, sb;
        bool expected;
    } rows[] = {
        {__LINE__, 0, 3, 0, 3, false}, // overlapping, same group
        {__LINE__, 0, 3, 10, 0, true}, // group 3 against group 0
        {__LINE__, 0, 0, 10, 3, true},
        {__LINE__, 0, 0, 10, 0, true}, // group 0 collides with group 0
        {__LINE__, 0, 3, 10, 4, true}, // different groups
        {__LINE__, 0, -2, 10, -2, false},
        {__LINE__, 0, 0, 32, 0, false}, // touching only
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        block a = oneSquare(r.ax, 0, r.sa);
        block b = oneSquare(r.bx, 0, r.sb);
        EXPECT_EQ(isCollision(a, b), r.expected);
        EXPECT_EQ(isCollision(b, a), r.expected);
    }
}

TEST(BlockCollision, AnySquareAgainstAnySquare) {
    block l;
    for (int x : {0, 32, 64}) {
        carre c(x, 0, 32, 32);
        l.addCarre(c);
    }
    block far = oneSquare(96, 0, 0);
    EXPECT_FALSE(isCollision(l, far));
    far.move(-1, 0); // now over the last square only
    EXPECT_TRUE(isCollision(l, far));
    EXPECT_TRUE(isCollision(far, l));
}

TEST(Block, EmptyNeverCollidesNeverUnderThePointerAlwaysGood) {
    block empty;
    EXPECT_TRUE(empty.movable);
    EXPECT_EQ(empty.direction, 0);
    EXPECT_EQ(empty.solidity, 0);
    block other = oneSquare(0, 0, 0);
    EXPECT_FALSE(isCollision(empty, other));
    EXPECT_FALSE(isCollision(other, empty));
    EXPECT_FALSE(empty.mouseOn(16, 16));
    EXPECT_TRUE(empty.isGood());
}

TEST(Block, OperationsReachEverySquare) {
    block b;
    carre first(0, 0, 32, 32);
    first.addPossibleEndPosition(position(1, 0));
    carre second(32, 64, 32, 32);
    second.addPossibleEndPosition(position(2, 2));
    b.addCarre(first);
    b.addCarre(second);

    EXPECT_TRUE(b.mouseOn(40, 70)); // over the second square only
    EXPECT_FALSE(b.mouseOn(40, 40));

    b.savePosition();
    b.move(49, -17);
    EXPECT_EQ(b.carres.front().x, 49);
    EXPECT_EQ(b.carres.back().y, 47);
    b.comeBack();
    EXPECT_EQ(b.carres.front().x, 0);
    EXPECT_EQ(b.carres.back().y, 64);

    b.move(40, -10); // (40, -10) and (72, 54) snap to (32, 0) and (64, 64)
    EXPECT_FALSE(b.isGood());
    b.align(32, 32);
    EXPECT_EQ(b.carres.front().x, 32);
    EXPECT_EQ(b.carres.front().y, 0);
    EXPECT_EQ(b.carres.back().x, 64);
    EXPECT_EQ(b.carres.back().y, 64);
    EXPECT_TRUE(b.isGood());

    b.carres.back().move(32, 0); // one square off its target spoils the block
    EXPECT_FALSE(b.isGood());
}

TEST(Block, ChargerImgCutsEverySquareWhereItStands) {
    sf::Image source;
    source.create(64, 32, sf::Color(10, 20, 30));
    source.setPixel(32, 0, sf::Color(200, 0, 0));
    block b;
    for (int x : {0, 32}) {
        carre c(x, 0, 32, 32);
        b.addCarre(c);
    }
    b.chargerImg(source);
    EXPECT_EQ(b.carres.front().img.getPixel(0, 0), sf::Color(10, 20, 30));
    EXPECT_EQ(b.carres.back().img.getPixel(0, 0), sf::Color(200, 0, 0));
}

TEST(BlockAtlas, ShelvesOfFramedPicturesInPagesOfTheLargestSide) {
    struct row {
        int line;
        std::vector<sf::Vector2u> pictures;
        unsigned most;
        std::string expected;
    } rows[] = {
        {__LINE__, {}, 64, "|"},
        // A frame of one texel round each picture.
        {__LINE__, {{10, 10}}, 64, "0:1,1 | 12x12"},
        // Pages as wide as the side of a square holding every framed picture.
        {__LINE__,
         {{10, 10}, {10, 10}, {10, 10}, {10, 10}},
         64,
         "0:1,1 0:13,1 0:1,13 0:13,13 | 24x24"},
        // A shelf is as high as its highest picture.
        {__LINE__, {{10, 20}, {10, 5}, {30, 5}}, 100, "0:1,1 0:13,1 0:1,23 | 32x29"},
        // A full page starts the next one, no wider than the largest side.
        {__LINE__,
         {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}},
         24,
         "0:1,1 0:13,1 0:1,13 0:13,13 1:1,1 | 24x24 24x12"},
        // Too large to share a page with its frame: a page of its own, and the pictures after
        // it begin another.
        {__LINE__, {{10, 10}, {15, 4}, {10, 10}}, 16, "0:1,1 1! 2:1,1 | 16x12 15x4 16x12"},
        {__LINE__, {{16, 16}}, 16, "0! | 16x16"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(layoutText(layOutShelves(r.pictures, r.most)), r.expected);
    }
}
