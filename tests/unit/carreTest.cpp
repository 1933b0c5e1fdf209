// Unit squares: overlap at edges, the strict pointer test, snapping, targets and picture cuts.
#include "carre.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(CarreCollision, EdgesAndCornersDoNotCountOnePixelDoes) {
    struct row {
        int line, ax, ay, aw, ah, bx, by, bw, bh;
        bool expected;
    } rows[] = {
        {__LINE__, 0, 0, 32, 32, 32, 0, 32, 32, false}, // side by side on a row
        {__LINE__, 0, 0, 32, 32, 31, 0, 32, 32, true},  // one pixel of overlap
        {__LINE__, 0, 0, 32, 32, 0, 32, 32, 32, false}, // one above the other
        {__LINE__, 0, 0, 32, 32, 0, 31, 32, 32, true},
        {__LINE__, 0, 0, 32, 32, 32, 32, 32, 32, false}, // corners touch
        {__LINE__, 0, 0, 32, 32, 31, 31, 32, 32, true},
        {__LINE__, 0, 0, 32, 32, 31, 32, 32, 32, false}, // overlap on x only
        {__LINE__, 0, 0, 32, 32, 0, 0, 32, 32, true},    // the same place
        {__LINE__, -32, -5, 32, 32, 0, 0, 32, 32, false},
        {__LINE__, -31, -5, 32, 32, 0, 0, 32, 32, true},
        {__LINE__, 0, 0, 40, 20, 39, 19, 1, 1, true}, // cells need not be square
        {__LINE__, 0, 0, 40, 20, 40, 19, 1, 1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        carre a(r.ax, r.ay, r.aw, r.ah);
        carre b(r.bx, r.by, r.bw, r.bh);
        EXPECT_EQ(isCollision(a, b), r.expected);
        EXPECT_EQ(isCollision(b, a), r.expected);
    }
}

TEST(CarreMouseOn, AllFourEdgesAreOutside) {
    struct row {
        int line, mx, my;
        bool expected;
    } rows[] = {
        {__LINE__, 32, 48, false}, {__LINE__, 33, 48, true}, // left edge column
        {__LINE__, 64, 48, false}, {__LINE__, 63, 48, true}, // right
        {__LINE__, 48, 32, false}, {__LINE__, 48, 33, true}, // top edge row
        {__LINE__, 48, 64, false}, {__LINE__, 48, 63, true}, // bottom
        {__LINE__, 33, 33, true},  {__LINE__, 100, 48, false}, {__LINE__, -48, -48, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        carre c(32, 32, 32, 32);
        EXPECT_EQ(c.mouseOn(r.mx, r.my), r.expected);
    }
}

TEST(CarreAlign, NearestMultipleHalfGoesToTheSmaller) {
    struct row {
        int line, coord, cell, expected;
    } rows[] = {
        {__LINE__, 0, 32, 0},
        {__LINE__, 15, 32, 0},
        {__LINE__, 16, 32, 0},
        {__LINE__, 17, 32, 32},
        {__LINE__, 47, 32, 32},
        {__LINE__, 48, 32, 32},
        {__LINE__, 49, 32, 64},
        {__LINE__, 64, 32, 64},
        {__LINE__, 10, 20, 0},
        {__LINE__, 11, 20, 20},
        {__LINE__, 1, 3, 0},
        {__LINE__, 2, 3, 3},
        {__LINE__, 4, 3, 3},
        {__LINE__, 5, 3, 6},
        // Left of or above the board: the same rule, not truncation toward zero.
        {__LINE__, -1, 32, 0},
        {__LINE__, -15, 32, 0},
        {__LINE__, -16, 32, -32},
        {__LINE__, -17, 32, -32},
        {__LINE__, -32, 32, -32},
        {__LINE__, -47, 32, -32},
        {__LINE__, -48, 32, -64},
        {__LINE__, -49, 32, -64},
        {__LINE__, -10, 20, -20},
        {__LINE__, -9, 20, 0},
        {__LINE__, -1, 3, 0},
        {__LINE__, -2, 3, -3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(static_cast<int>(carreAlignAux(r.coord, r.cell)), r.expected);
        carre c(r.coord, r.coord, r.cell, r.cell);
        c.align(r.cell, r.cell);
        EXPECT_EQ(c.x, r.expected);
        EXPECT_EQ(c.y, r.expected);
    }
}

// Squares of one block stand whole cells apart; snapping must give them all one correction,
// onto a cell boundary, on both sides of zero.
TEST(CarreAlign, WholeCellsApartGetTheSameCorrection) {
    for (int cell : {1, 2, 3, 7, 20, 32}) {
        for (int coord = -5 * cell; coord <= 5 * cell; coord++) {
            SCOPED_TRACE(testing::Message() << "cell " << cell << " coord " << coord);
            int snapped = static_cast<int>(carreAlignAux(coord, cell));
            EXPECT_EQ(snapped % cell, 0);
            EXPECT_LE(2 * std::abs(snapped - coord), cell);
            for (int k : {-3, -1, 1, 4}) {
                int other = static_cast<int>(carreAlignAux(coord + k * cell, cell));
                EXPECT_EQ(other - snapped, k * cell);
            }
        }
    }
}

TEST(CarreIsGood, OnlyExactlyOnOneOfItsTargets) {
    struct row {
        int line, x, y;
        bool expected;
    } rows[] = {
        {__LINE__, 64, 32, true},    {__LINE__, 65, 32, false}, {__LINE__, 64, 31, false},
        {__LINE__, 32, 96, true},    {__LINE__, 96, 64, false}, // (2,1) and (1,3) mixed up
        {__LINE__, -32, -32, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        carre c(r.x, r.y, 32, 32);
        c.addPossibleEndPosition(position(2, 1));
        c.addPossibleEndPosition(position(1, 3));
        EXPECT_EQ(c.nbPossibleEndPositions, 2);
        EXPECT_EQ(c.isGood(), r.expected);
    }
}

TEST(CarreIsGood, WithoutTargetsAnywhereAndSnappingPutsItOn) {
    carre anywhere(13, -7, 32, 32);
    EXPECT_TRUE(anywhere.isGood());

    carre c(81, 40, 40, 20); // cell (2, 2) starts at pixel (80, 40)
    c.addPossibleEndPosition(position(2, 2));
    EXPECT_FALSE(c.isGood());
    c.align(40, 20);
    EXPECT_EQ(c.x, 80);
    EXPECT_TRUE(c.isGood());
}

namespace {

// Every pixel of the source tells where it came from; one column is transparent so that
// blending would show.
sf::Image foreground(unsigned width, unsigned height) {
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; y++) {
        for (unsigned x = 0; x < width; x++) {
            sf::Uint8 alpha = x == 12 ? 0 : 255;
            image.setPixel(
                x, y, sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), 77, alpha));
        }
    }
    return image;
}

} // namespace

TEST(CarreChargerImg, TakesThePieceUnderItWhiteWhereTheSourceEnds) {
    const sf::Image source = foreground(100, 80);
    const sf::Color white(255, 255, 255, 255);
    struct row {
        int line, x, y;
    } rows[] = {
        {__LINE__, 10, 20},                     // wholly inside, over the transparent column
        {__LINE__, 0, 0},   {__LINE__, 68, 48}, // ends on the source's corner
        {__LINE__, 80, 60},                     // reaches past the right and bottom edges
        {__LINE__, -5, -3},                     // starts left of and above the source
        {__LINE__, 99, 79},                     // one pixel of the source
        {__LINE__, 100, 0}, {__LINE__, 0, 80},  {__LINE__, -32, 10}, // wholly outside
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        carre c(r.x, r.y, 32, 32);
        c.chargerImg(source);
        ASSERT_EQ(c.img.getSize(), sf::Vector2u(32, 32));
        EXPECT_FALSE(c.texture);
        for (int j = 0; j < 32; j++) {
            for (int i = 0; i < 32; i++) {
                int sx = r.x + i, sy = r.y + j;
                bool inside = sx >= 0 && sx < 100 && sy >= 0 && sy < 80;
                sf::Color expected = inside ? source.getPixel(sx, sy) : white;
                ASSERT_EQ(c.img.getPixel(i, j), expected) << "pixel " << i << "," << j;
            }
        }
    }
}

TEST(CarreChargerImg, EmptySourceLeavesTheSquareWhite) {
    carre c(0, 0, 40, 20);
    c.chargerImg(sf::Image());
    ASSERT_EQ(c.img.getSize(), sf::Vector2u(40, 20));
    for (int j = 0; j < 20; j++) {
        for (int i = 0; i < 40; i++)
            ASSERT_EQ(c.img.getPixel(i, j), sf::Color::White);
    }
}

TEST(CarreChargerImg, PictureTravelsWithTheSquare) {
    const sf::Image source = foreground(100, 80);
    carre c(10, 20, 32, 32);
    c.chargerImg(source);
    c.move(30, 5);
    c.savePosition();
    c.move(-1, 2);
    EXPECT_EQ(c.x, 39);
    EXPECT_EQ(c.y, 27);
    c.comeBack();
    EXPECT_EQ(c.x, 40);
    EXPECT_EQ(c.y, 25);
    EXPECT_EQ(c.img.getPixel(0, 0), source.getPixel(10, 20));
}
