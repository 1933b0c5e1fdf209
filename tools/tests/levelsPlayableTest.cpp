// Every shipped level can be played: blocks walled in, nothing solved or jammed at the start.
#include "niveau.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Walks the shipped levels two directories deep, packs and then their levels, and checks how each
// one stands before a move. Both depths are listed by the same helper, and a flood fill over the
// cells of fixed blocks tells whether a movable square could get out.
const std::string levelRoot = std::string(QUARN_SOURCE_DIR) + "/data/level";

std::vector<std::string> subdirectoriesOf(const std::string& dir) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, not an error; the count at the end of
    // the test catches a missing root.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            // Skips "." and ".." along with files such as level.xml; an entry without a dot is
            // taken for a directory.
            if (std::strchr(e->d_name, '.') == nullptr) {
                names.push_back(dir + "/" + e->d_name);
            }
        }
        closedir(d);
    }
    // readdir promises no order, so sorting keeps runs comparable.
    std::sort(names.begin(), names.end());
    return names;
}

using cell = std::pair<int, int>;

// Whether a square can get off the board through cells no fixed block holds (other movable
// blocks can be moved out of the way, so they do not count).
bool canLeaveBoard(const std::set<cell>& walls, cell from, int columns, int rows) {
    std::set<cell> seen{from};
    std::vector<cell> todo{from};
    while (!todo.empty()) {
        const cell c = todo.back();
        todo.pop_back();
        // Checked before the neighbours are added, so the fill never spreads beyond the first cell
        // outside. With 3 columns, column 3 is outside.
        if (c.first < 0 || c.second < 0 || c.first >= columns || c.second >= rows) {
            return true;
        }
        for (const cell& next : {cell{c.first + 1, c.second}, cell{c.first - 1, c.second},
                                 cell{c.first, c.second + 1}, cell{c.first, c.second - 1}}) {
            // Cells are marked when queued, so none is queued twice and the fill ends.
            if (!walls.count(next) && seen.insert(next).second) {
                todo.push_back(next);
            }
        }
    }
    return false;
}

TEST(levelsPlayable, everyShippedLevel) {
    int levels = 0;
    for (const std::string& pack : subdirectoriesOf(levelRoot)) {
        const std::vector<std::string> dirs = subdirectoriesOf(pack);
        EXPECT_GE(dirs.size(), 3u) << pack;
        EXPECT_LE(dirs.size(), 8u) << pack << ": the browser shows eight rows";
        for (const std::string& dir : dirs) {
            SCOPED_TRACE(dir);
            ++levels;
            niveau level;
            ASSERT_NO_THROW(level.load(dir));
            EXPECT_FALSE(level.isGood()) << "solved before a move";
            std::set<cell> walls;
            int movable = 0;
            for (const block& b : level.blocks) {
                movable += b.movable;
                for (const carre& c : b.carres) {
                    // Squares must lie on whole cells, or the divisions below would round them
                    // into one. With cells 40 wide, x = 80 is column 2.
                    EXPECT_EQ(c.x % level.sizex, 0);
                    EXPECT_EQ(c.y % level.sizey, 0);
                    if (!b.movable) {
                        walls.insert({c.x / level.sizex, c.y / level.sizey});
                    }
                }
            }
            EXPECT_GT(movable, 0);
            // A second pass, because `walls` must hold every fixed block before a square is
            // tested.
            for (block& b : level.blocks) {
                for (block& other : level.blocks) {
                    // A block is not compared with itself.
                    EXPECT_TRUE(&b == &other || !isCollision(b, other)) << "overlapping blocks";
                }
                if (!b.movable) {
                    continue;
                }
                for (const carre& c : b.carres) {
                    EXPECT_FALSE(canLeaveBoard(walls, {c.x / level.sizex, c.y / level.sizey},
                                               level.casex, level.casey))
                        << "a square can leave the board";
                }
            }
        }
    }
    // Without this the test would pass when no level is found.
    EXPECT_GE(levels, 6);
}

} // namespace
