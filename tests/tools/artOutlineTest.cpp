// Outlines of cell sets: the corners a block's picture is drawn round.
#include "outline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Starts each loop at its topmost, then leftmost corner, keeping its direction, and writes
// the loops in that order, so a table can spell them out.
std::string describe(std::vector<outlineLoop> loops) {
    for (outlineLoop& loop : loops) {
        auto first = std::min_element(loop.begin(), loop.end(), [](corner a, corner b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        std::rotate(loop.begin(), first, loop.end());
    }
    std::sort(loops.begin(), loops.end(), [](const outlineLoop& a, const outlineLoop& b) {
        return a.front().y != b.front().y ? a.front().y < b.front().y : a.front().x < b.front().x;
    });
    std::ostringstream out;
    for (const outlineLoop& loop : loops) {
        out << (out.tellp() > 0 ? " [" : "[");
        for (corner c : loop) {
            out << " " << c.x << "," << c.y;
        }
        out << " ]";
    }
    return out.str();
}

TEST(artOutline, loopsRoundCellSets) {
    struct row {
        int line;
        std::vector<position> cells;
        const char* loops;
    } rows[] = {
        {__LINE__, {}, ""},
        {__LINE__, {{2, 3}}, "[ 2,3 3,3 3,4 2,4 ]"},
        {__LINE__, {{2, 3}, {2, 3}}, "[ 2,3 3,3 3,4 2,4 ]"},
        {__LINE__, {{0, 0}, {1, 0}, {2, 0}}, "[ 0,0 3,0 3,1 0,1 ]"},
        {__LINE__, {{0, 0}, {0, 1}}, "[ 0,0 1,0 1,2 0,2 ]"},
        // An L turns inwards once.
        {__LINE__, {{0, 0}, {0, 1}, {1, 1}}, "[ 0,0 1,0 1,1 2,1 2,2 0,2 ]"},
        // Cells meeting at a corner only stay two pieces, whichever way the diagonal goes.
        {__LINE__, {{0, 0}, {1, 1}}, "[ 0,0 1,0 1,1 0,1 ] [ 1,1 2,1 2,2 1,2 ]"},
        {__LINE__, {{1, 0}, {0, 1}}, "[ 1,0 2,0 2,1 1,1 ] [ 0,1 1,1 1,2 0,2 ]"},
        // A ring: the hole goes round the other way, so filling leaves it empty.
        {__LINE__,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         "[ 0,0 3,0 3,3 0,3 ] [ 1,1 1,2 2,2 2,1 ]"},
        {__LINE__, {{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, "[ 0,0 1,0 1,1 2,1 2,0 3,0 3,2 0,2 ]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(describe(outlineOf(r.cells)), r.loops);
    }
}

TEST(artOutline, firstLoopStartsTopLeftHeadingRight) {
    const std::vector<outlineLoop> loops = outlineOf({{3, 2}, {1, 1}, {1, 2}, {2, 2}});
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_GE(loops[0].size(), 2u);
    EXPECT_EQ(loops[0][0], (corner{1, 1}));
    EXPECT_EQ(loops[0][1], (corner{2, 1}));
}

} // namespace
