// Level play: pushing, the drag loop, picking, snapping on release, the flags and the cell line.
#include "niveauPicture.hpp"
#include "pointerInput.hpp"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

// A press at (x, y), the button held while the pointer stands at each later point, a release.
frame press(int x, int y) {
    return frame{x, y, true};
}
frame hold(int x, int y) {
    return frame{x, y, true};
}
frame release(int x, int y) {
    return frame{x, y, false};
}

struct spot {
    char name;
    int x, y; // board pixels of the block's first square
};

void expectSpots(board& b, const std::vector<spot>& spots) {
    for (const spot& s : spots) {
        SCOPED_TRACE(testing::Message() << "block " << s.name);
        EXPECT_EQ(b[s.name].carres.front().x, s.x);
        EXPECT_EQ(b[s.name].carres.front().y, s.y);
    }
}

} // namespace

TEST(NiveauTryMovement, PushesChainsAsFarAsTheirRulesAllow) {
    struct row {
        int line;
        std::vector<std::string> before;
        const char* header;
        char pushed;
        int dx, dy;
        bool expected;
        std::vector<std::string> after; // when the push succeeds
    } rows[] = {
        {__LINE__, {"#ABC.#"}, "", 'A', 32, 0, true, {"#.ABC#"}},
        {__LINE__, {"#ABC#"}, "", 'A', 1, 0, false, {}}, // the chain ends at a wall
        {__LINE__, {"#ABC.#"}, "", 'A', -1, 0, false, {}},
        {__LINE__, {"#ABC.#"}, "", 'B', 32, 0, true, {"#A.BC#"}}, // only what is in the way
        {__LINE__, {"#AB..#"}, "fixed: B", 'A', 1, 0, false, {}}, // a fixed block in the chain
        {__LINE__, {"#AB..#"}, "fixed: A", 'A', 1, 0, false, {}}, // a fixed block never moves
        {__LINE__, {"#ABC.#"}, "horizontal: B", 'A', 32, 0, true, {"#.ABC#"}},
        {__LINE__, {"#ABC.#"}, "vertical: B", 'A', 1, 0, false, {}}, // wrong axis inside the chain
        {__LINE__, {"#A...#"}, "vertical: A", 'A', 1, 0, false, {}}, // wrong axis for the block
                                                                     // itself
        {__LINE__, {"#A...#"}, "horizontal: A", 'A', 0, 1, false, {}},
        {__LINE__, {".A.", ".B.", "..."}, "vertical: B", 'A', 0, 32, true, {"...", ".A.", ".B."}},
        {__LINE__, {".A.", ".B.", "..."}, "horizontal: B", 'A', 0, 1, false, {}},
        {__LINE__, {"#AB..#"}, "solidity: A=1 B=1", 'A', 32, 0, true, {"#.*..#"}}, // passes through
        {__LINE__, {"#AB..#"}, "solidity: A=1 B=2", 'A', 32, 0, true, {"#.AB.#"}},
        {__LINE__, {"#AB..#"}, "solidity: A=1", 'A', 32, 0, true, {"#.AB.#"}}, // group 0 collides
        {__LINE__, {"#AB#", "#.B#", "#..#"}, "", 'B', 0, 32, true, {"#A.#", "#.B#", "#.B#"}},
        // A block that pushes two others, which both push one more.
        {__LINE__, {"ABD.", "ACD.", "...."}, "", 'A', 32, 0, true, {".ABD", ".ACD", "...."}},
        {__LINE__, {"ABD#", "ACD.", "...."}, "", 'A', 1, 0, false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        board b(r.before, r.header);
        EXPECT_EQ(b.level.tryMovement(b[r.pushed], r.dx, r.dy), r.expected);
        if (r.expected) {
            EXPECT_EQ(b.picture(), joined(r.after));
        }
    }
}

// The push of the game written as it stands, recursing without any guard: on boards without
// overlapping blocks it ends, and the pushes must do exactly what it does.
bool chainPush(niveau& level, block& b, int dx, int dy) {
    if (!b.movable)
        return false;
    if ((b.direction == 1 && dy != 0) || (b.direction == 2 && dx != 0))
        return false;
    b.move(dx, dy);
    for (block& other : level.blocks) {
        if (&other != &b && isCollision(b, other) && !chainPush(level, other, dx, dy))
            return false;
    }
    return true;
}

// Up to `letters` straight blocks of one to `longest` squares and a few walls, on a board of
// the given size; the blocks need not be whole where they cross.
std::vector<std::string> randomBoard(std::mt19937& random, int columns, int rows, char letters,
                                     int longest, int walls) {
    std::vector<std::string> picture(rows, std::string(columns, '.'));
    for (char name = 'A'; name < 'A' + letters; name++) {
        int x = static_cast<int>(random() % columns), y = static_cast<int>(random() % rows);
        int length = 1 + static_cast<int>(random() % longest);
        bool across = random() % 2 == 0;
        for (int i = 0; i < length; i++) {
            int cx = across ? x + i : x, cy = across ? y : y + i;
            if (cx < columns && cy < rows && picture[cy][cx] == '.')
                picture[cy][cx] = name;
        }
    }
    for (int i = 0; i < walls; i++) {
        int x = static_cast<int>(random() % columns), y = static_cast<int>(random() % rows);
        if (picture[y][x] == '.')
            picture[y][x] = '#';
    }
    return picture;
}

block& nth(niveau& level, size_t index) {
    return *std::next(level.blocks.begin(), static_cast<long>(index));
}

// Shifts the blocks of both boards off the grid by the same random amounts, never into a block
// they collide with, so that pushes start from every kind of place.
void jiggle(std::mt19937& random, board& one, board& two) {
    int most = one.level.sizex / 2 - 1;
    for (size_t k = 0; k < one.level.blocks.size(); k++) {
        int dx = static_cast<int>(random() % (2 * most + 1)) - most;
        int dy = static_cast<int>(random() % (2 * most + 1)) - most;
        block& b = nth(one.level, k);
        b.move(dx, dy);
        bool clear = true;
        for (block& other : one.level.blocks)
            clear = clear && (&other == &b || !isCollision(b, other));
        if (clear)
            nth(two.level, k).move(dx, dy);
        else
            b.move(-dx, -dy);
    }
}

// A level source header giving some of the blocks a direction or a solidity.
std::string randomHeader(std::mt19937& random, const std::vector<std::string>& rows) {
    std::string horizontal, vertical, solidity;
    for (char name = 'A'; name <= 'Z'; name++) {
        if (joined(rows).find(name) == std::string::npos)
            continue;
        const char* rules[] = {"", "h", "v", "s1", "s2", "hs1", ""};
        std::string rule = rules[random() % 7];
        if (rule.find('h') != std::string::npos)
            horizontal += std::string(" ") + name;
        if (rule.find('v') != std::string::npos)
            vertical += std::string(" ") + name;
        if (std::size_t s = rule.find('s'); s != std::string::npos)
            solidity += std::string(" ") + name + "=" + rule[s + 1];
    }
    return "horizontal:" + horizontal + "\nvertical:" + vertical + "\nsolidity:" + solidity;
}

// How many blocks stand apart from where they were saved; fails unless both boards agree, on
// the saved places too.
int samePlaces(niveau& mine, niveau& plain) {
    int moved = 0;
    auto other = plain.blocks.begin();
    for (block& each : mine.blocks) {
        for (auto p = each.carres.begin(), q = other->carres.begin(); p != each.carres.end();
             ++p, ++q) {
            EXPECT_EQ(p->x, q->x);
            EXPECT_EQ(p->y, q->y);
            EXPECT_EQ(p->savedX, q->savedX);
            EXPECT_EQ(p->savedY, q->savedY);
        }
        moved += each.carres.front().x != each.carres.front().savedX ||
                 each.carres.front().y != each.carres.front().savedY;
        ++other;
    }
    return moved;
}

TEST(NiveauTryMovement, WithoutOverlapsDoesWhatThePlainChainPushDoes) {
    std::mt19937 random(2024);
    const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int succeeded = 0, failed = 0, chains = 0;
    for (int round = 0; round < 200; round++) {
        std::vector<std::string> rows = randomBoard(random, 9, 7, 16, 3, 6);
        std::string header = randomHeader(random, rows);
        board mine(rows, header), plain(rows, header);
        if (round % 2)
            jiggle(random, mine, plain);
        for (int attempt = 0; attempt < 60; attempt++) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << " attempt " << attempt << joined(rows) << "\n"
                         << header);
            size_t pick = random() % mine.names.size();
            const int* m = moves[random() % 4];
            int step = 1 + static_cast<int>(random() % 20);
            for (block& each : mine.level.blocks)
                each.savePosition();
            for (block& each : plain.level.blocks)
                each.savePosition();
            bool expected =
                chainPush(plain.level, nth(plain.level, pick), m[0] * step, m[1] * step);
            ASSERT_EQ(mine.level.tryMovement(nth(mine.level, pick), m[0] * step, m[1] * step),
                      expected);
            if (!expected) {
                failed++;
                for (block& each : mine.level.blocks)
                    each.comeBack();
                for (block& each : plain.level.blocks)
                    each.comeBack();
            } else {
                succeeded++;
            }
            int moved = samePlaces(mine.level, plain.level);
            chains += expected && moved > 1;
            if (HasFailure())
                return;
        }
    }
    // The boards must exercise all three outcomes, or the comparison proves little.
    EXPECT_GT(succeeded, 1000);
    EXPECT_GT(failed, 1000);
    EXPECT_GT(chains, 300);
}

// The drag frame as the game describes it, on the plain chain push.
void plainDrag(niveau& level, int mx, int my) {
    enum { none, acrossOnly, downOnly } lock = none;
    for (int steps = 0;;) {
        int dx = lock == downOnly ? 0 : mx - level.anchorX;
        int dy = lock == acrossOnly ? 0 : my - level.anchorY;
        if (dx == 0 && dy == 0)
            return;
        int sx = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 1 : -1) : 0;
        int sy = sx == 0 ? (dy > 0 ? 1 : -1) : 0;
        for (block& b : level.blocks)
            b.savePosition();
        if (chainPush(level, *level.selected, sx, sy)) {
            level.anchorX += sx;
            level.anchorY += sy;
            if (++steps == 26 || (level.anchorX == mx && level.anchorY == my))
                return;
        } else {
            for (block& b : level.blocks)
                b.comeBack();
            if (lock != none)
                return;
            lock = sy != 0 ? acrossOnly : downOnly;
        }
    }
}

// Whole frames of dragging, with the pointer anywhere up to far off the board, against the
// plain push: the frames reuse what they learnt of the board between attempts.
TEST(NiveauDrag, FramesDoWhatThePlainDragDoes) {
    std::mt19937 random(77);
    int frames = 0, stopped = 0;
    for (int round = 0; round < 150; round++) {
        // Cells narrower than a frame's 26 pixels let a block leave its place whole.
        bool small = round % 3 == 0;
        int cell = small ? 6 : 32;
        std::vector<std::string> rows =
            small ? randomBoard(random, 24, 16, 26, 5, 40) : randomBoard(random, 9, 7, 16, 3, 6);
        std::string header = randomHeader(random, rows);
        std::string sized = header + "\ncell: " + std::to_string(cell);
        board mine(rows, sized), plain(rows, sized);
        if (round % 2)
            jiggle(random, mine, plain);
        for (int hold = 0; hold < 8; hold++) {
            size_t pick = random() % mine.names.size();
            if (!nth(mine.level, pick).movable)
                continue;
            const carre& grip = nth(mine.level, pick).carres.front();
            for (niveau* level : {&mine.level, &plain.level}) {
                level->dragging = true;
                level->mouseWasDown = true;
                level->selected = &nth(*level, pick);
                level->anchorX = grip.x + cell / 2;
                level->anchorY = grip.y + cell / 2;
            }
            for (int f = 0; f < 6; f++) {
                SCOPED_TRACE(testing::Message() << "round " << round << " hold " << hold
                                                << " frame " << f << joined(rows) << "\n"
                                                << header);
                int range = random() % 4 == 0 ? 400 : 60;
                const int x = mine.level.anchorX + static_cast<int>(random() % (2 * range)) - range;
                const int y = mine.level.anchorY + static_cast<int>(random() % (2 * range)) - range;
                const frameInput input = pointerAt(x, y, true, mine.level.casex * mine.level.sizex,
                                                   mine.level.casey * mine.level.sizey);
                int startX = mine.level.anchorX, startY = mine.level.anchorY;
                std::ostringstream report;
                mine.level.play(input, report);
                plainDrag(plain.level, input.pointerX, input.pointerY);
                EXPECT_EQ(mine.level.anchorX, plain.level.anchorX);
                EXPECT_EQ(mine.level.anchorY, plain.level.anchorY);
                samePlaces(mine.level, plain.level);
                if (HasFailure())
                    return;
                frames++;
                int steps =
                    std::abs(mine.level.anchorX - startX) + std::abs(mine.level.anchorY - startY);
                bool reached =
                    mine.level.anchorX == input.pointerX && mine.level.anchorY == input.pointerY;
                stopped += steps < 26 && !reached;
            }
        }
    }
    EXPECT_GT(frames, 3000);
    EXPECT_GT(stopped, 500); // frames in which something stopped the block short
}

// A walled board of `columns` x `rows` cells holding chains: runs of dominoes and single squares
// that each start from a random cell and step one way, touching the one before, half a block
// aside or a cell apart, so that a push runs into the next one sooner or later. A few walls
// stand in the way; some blocks keep to one axis or pass through others. No two blocks overlap.
// Gives the first block of each chain and the way its chain runs (0 right, 2 down).
std::vector<std::pair<size_t, int>> buildChains(std::mt19937& random, niveau& level, int cell,
                                                int columns, int rows) {
    std::vector<std::pair<size_t, int>> starts;
    level.sizex = level.sizey = cell;
    level.casex = columns;
    level.casey = rows;
    std::vector<std::string> taken(rows, std::string(columns, '.'));
    block& walls = level.blocks.emplace_back();
    walls.setMovable(false);
    const auto wall = [&](int x, int y) {
        taken[y][x] = '#';
        carre c(x * cell, y * cell, cell, cell);
        walls.addCarre(c);
    };
    for (int x = 0; x < columns; x++) {
        for (int y = 0; y < rows; y++) {
            if (x == 0 || y == 0 || x == columns - 1 || y == rows - 1 || random() % 40 == 0)
                wall(x, y);
        }
    }
    for (int chain = 0; chain < 6; chain++) {
        int x = 1 + static_cast<int>(random() % (columns - 2));
        int y = 1 + static_cast<int>(random() % (rows - 2));
        const bool across = random() % 2 == 0;
        const int length = 2 + static_cast<int>(random() % 16);
        starts.emplace_back(level.blocks.size(), across ? 0 : 2);
        for (int i = 0; i < length; i++) {
            const bool domino = random() % 3 != 0;
            // A domino lies across the chain's way, so the next one half a block aside still
            // touches it.
            const int w = across || !domino ? 1 : 2, h = across && domino ? 2 : 1;
            bool free = x + w < columns && y + h < rows;
            for (int dx = 0; free && dx < w; dx++)
                for (int dy = 0; dy < h; dy++)
                    free = free && taken[y + dy][x + dx] == '.';
            if (!free)
                break;
            block& b = level.blocks.emplace_back();
            for (int dx = 0; dx < w; dx++) {
                for (int dy = 0; dy < h; dy++) {
                    taken[y + dy][x + dx] = 'B';
                    carre c((x + dx) * cell, (y + dy) * cell, cell, cell);
                    b.addCarre(c);
                }
            }
            const int rule = static_cast<int>(random() % 12);
            if (rule == 0)
                b.setDirection(across ? horizontalOnly : verticalOnly);
            if (rule == 1)
                b.setDirection(across ? verticalOnly : horizontalOnly);
            if (rule == 2)
                b.setSolidity(1 + static_cast<int>(random() % 2));
            const int gap = random() % 6 == 0 ? 1 : 0;
            const int aside = domino ? static_cast<int>(random() % 3) - 1 : 0;
            if (across) {
                x += w + gap;
                y = std::max(1, y + aside);
            } else {
                y += h + gap;
                x = std::max(1, x + aside);
            }
        }
    }
    return starts;
}

// Dragging the ends and middles of long chains, the pointer leaping up to 60 pixels a frame
// mostly along one axis, against the plain drag frame by frame: a chain pushed on steps on
// without a push until it meets another block, and must end every frame as the plain push
// leaves it, its saved places too.
TEST(NiveauDrag, ChainsFollowThePlainDragFrameByFrame) {
    std::mt19937 random(1000);
    int longPushes = 0, stopped = 0;
    for (int round = 0; round < 300; round++) {
        const int cells[] = {6, 8, 13, 32};
        const int cell = cells[round % 4];
        niveau mine, plain;
        std::mt19937 layout(static_cast<unsigned>(random()));
        std::mt19937 copy = layout;
        const std::vector<std::pair<size_t, int>> starts = buildChains(layout, mine, cell, 40, 30);
        buildChains(copy, plain, cell, 40, 30);
        for (int hold = 0; hold < 6; hold++) {
            // Half the time a chain's first block, pulled along its chain.
            const auto& start = starts[random() % starts.size()];
            const bool along = hold % 2 == 0 && start.first < mine.blocks.size();
            size_t pick = along ? start.first : 1 + random() % (mine.blocks.size() - 1);
            const carre& grip = nth(mine, pick).carres.front();
            for (niveau* level : {&mine, &plain}) {
                level->dragging = true;
                level->mouseWasDown = true;
                level->selected = &nth(*level, pick);
                level->anchorX = grip.x + cell / 2;
                level->anchorY = grip.y + cell / 2;
            }
            const int way = along ? start.second : static_cast<int>(random() % 4);
            for (int f = 0; f < 8; f++) {
                SCOPED_TRACE(testing::Message()
                             << "round " << round << " hold " << hold << " frame " << f);
                const int along = static_cast<int>(random() % 61),
                          aside = static_cast<int>(random() % 9) - 4;
                const int sign = way % 2 == 0 ? 1 : -1;
                const int x = mine.anchorX + (way < 2 ? sign * along : aside);
                const int y = mine.anchorY + (way < 2 ? aside : sign * along);
                const frameInput input =
                    pointerAt(x, y, true, mine.casex * mine.sizex, mine.casey * mine.sizey);
                const int startX = mine.anchorX, startY = mine.anchorY;
                std::ostringstream report;
                mine.play(input, report);
                plainDrag(plain, input.pointerX, input.pointerY);
                EXPECT_EQ(mine.anchorX, plain.anchorX);
                EXPECT_EQ(mine.anchorY, plain.anchorY);
                int moved = samePlaces(mine, plain);
                if (HasFailure())
                    return;
                longPushes += moved >= 5;
                const int steps = std::abs(mine.anchorX - startX) + std::abs(mine.anchorY - startY);
                stopped += steps < 26 && (mine.anchorX != x || mine.anchorY != y);
            }
        }
    }
    EXPECT_GT(longPushes, 300); // frames whose last step pushed five blocks or more
    EXPECT_GT(stopped, 3000);   // frames in which something stopped the block short
}

TEST(NiveauTryMovement, OverlappingBlocksEndTheirPush) {
    board b({"AB..", "...."});
    b['B'].move(-10, 0); // B stands over A
    EXPECT_TRUE(b.level.tryMovement(b['A'], 1, 0));
    EXPECT_EQ(b['A'].carres.front().x, 1);
    EXPECT_EQ(b['B'].carres.front().x, 23);

    // A whole frame of pushing such a pair ends too, and they travel together.
    std::ostringstream report;
    playFrames(b.level, {press(16, 16), hold(100, 16)}, report);
    EXPECT_EQ(b['A'].carres.front().x, 27);
    EXPECT_EQ(b['B'].carres.front().x, 49);
}

TEST(NiveauDrag, DraggedThenReleased) {
    struct row {
        int line;
        std::vector<std::string> before;
        const char* header;
        std::vector<frame> script;
        std::vector<std::string> after;
    } rows[] = {
        {__LINE__,
         {"#######", "#ABC..#", "#######"},
         "",
         {press(48, 48), hold(80, 48), hold(80, 48), release(80, 48)},
         {"#######", "#.ABC.#", "#######"}},
        {__LINE__, // a chain against a wall does not move, not even a pixel
         {"#####", "#ABC#", "#####"},
         "",
         {press(48, 48), hold(80, 48), hold(80, 48), release(80, 48)},
         {"#####", "#ABC#", "#####"}},
        {__LINE__, // a direction-restricted block stops the chain
         {"#######", "#ABC..#", "#######"},
         "vertical: C",
         {press(48, 48), hold(80, 48), hold(80, 48), release(80, 48)},
         {"#######", "#ABC..#", "#######"}},
        {__LINE__, // passes through a block of its own group
         {"######", "#AB..#", "######"},
         "solidity: A=1 B=1",
         {press(48, 48), hold(112, 48), hold(112, 48), hold(112, 48), release(112, 48)},
         {"######", "#.BA.#", "######"}},
        {__LINE__, // blocked downwards by the wall, it slides along it
         {"#####", "#A..#", "#####"},
         "",
         {press(48, 48), hold(80, 88), hold(80, 88), release(80, 88)},
         {"#####", "#.A.#", "#####"}},
        {__LINE__, // a block that cannot move sideways goes down the free column
         {"#####", "#A#.#", "#..##", "#####"},
         "",
         {press(48, 48), hold(80, 80), hold(80, 80), release(80, 80)},
         {"#####", "#.#.#", "#A.##", "#####"}},
        {__LINE__, // half a cell past the boundary snaps back
         {"#A...#"},
         "",
         {press(48, 16), hold(64, 16), release(64, 16)},
         {"#A...#"}},
        {__LINE__, // one pixel more snaps forward
         {"#A...#"},
         "",
         {press(48, 16), hold(65, 16), release(65, 16)},
         {"#.A..#"}},
        {__LINE__, // a fixed block is not picked up
         {"#A...#"},
         "fixed: A",
         {press(48, 16), hold(80, 16), release(80, 16)},
         {"#A...#"}},
        {__LINE__, // the press is on the left edge pixel of the square: nothing is held
         {"#A...#"},
         "",
         {press(32, 16), hold(80, 16), hold(80, 16), release(80, 16)},
         {"#A...#"}},
        {__LINE__, // nor on its top edge pixel
         {"......", ".A....", "......"},
         "",
         {press(48, 32), hold(80, 32), hold(80, 32), release(80, 32)},
         {"......", ".A....", "......"}},
        {__LINE__, // a press elsewhere and a drag over the block hold nothing either
         {"#A...#"},
         "",
         {press(100, 16), hold(48, 16), hold(16, 16), release(16, 16)},
         {"#A...#"}},
        {__LINE__, // a block of two squares moves as one
         {"......", ".AA...", "......"},
         "",
         {press(48, 48), hold(112, 80), hold(112, 80), hold(112, 80), hold(112, 80),
          release(112, 80)},
         {"......", "......", "...AA."}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        board b(r.before, r.header);
        std::ostringstream report;
        playFrames(b.level, r.script, report);
        EXPECT_FALSE(b.level.dragging);
        EXPECT_EQ(b.picture(), joined(r.after));
    }
}

TEST(NiveauDrag, WhereTheHeldBlockStands) {
    const std::vector<std::string> open = {"........", ".A......", "........", "........"};
    struct row {
        int line;
        std::vector<std::string> before;
        const char* header;
        std::vector<frame> script;
        std::vector<spot> expected;
    } rows[] = {
        // A 100-pixel pull takes four frames: 26 + 26 + 26 + 22.
        {__LINE__, open, "", {press(48, 48), hold(148, 48)}, {{'A', 58, 32}}},
        {__LINE__, open, "", {press(48, 48), hold(148, 48), hold(148, 48)}, {{'A', 84, 32}}},
        {__LINE__,
         open,
         "",
         {press(48, 48), hold(148, 48), hold(148, 48), hold(148, 48)},
         {{'A', 110, 32}}},
        {__LINE__,
         open,
         "",
         {press(48, 48), hold(148, 48), hold(148, 48), hold(148, 48), hold(148, 48)},
         {{'A', 132, 32}}},
        {__LINE__,
         open,
         "",
         {press(48, 48), hold(148, 48), hold(148, 48), hold(148, 48), hold(148, 48), hold(148, 48)},
         {{'A', 132, 32}}},
        // Nothing moves in the frame of the press, even with the pointer away at once.
        {__LINE__, open, "", {press(48, 48)}, {{'A', 32, 32}}},
        // The longer axis first: 26 pixels across before any downwards.
        {__LINE__, open, "", {press(48, 48), hold(88, 58)}, {{'A', 58, 32}}},
        {__LINE__, open, "", {press(48, 48), hold(88, 58), hold(88, 58)}, {{'A', 72, 42}}},
        // Across 14 and down 13: one step across, then every tie goes down first.
        {__LINE__, open, "", {press(48, 48), hold(62, 61)}, {{'A', 45, 45}}},
        {__LINE__, open, "", {press(48, 48), hold(49, 49)}, {{'A', 33, 33}}},
        {__LINE__, open, "", {press(48, 48), hold(40, 40)}, {{'A', 24, 24}}},
        // A horizontal-only block pulled down and across follows only the across part.
        {__LINE__, open, "horizontal: A", {press(48, 48), hold(58, 78)}, {{'A', 42, 32}}},
        {__LINE__, open, "vertical: A", {press(48, 48), hold(78, 58)}, {{'A', 32, 42}}},
        // Stopped by the wall below it keeps its lag: the pointer must come back above the
        // anchor before the block follows upwards.
        {__LINE__,
         {".....", ".A...", "#####"},
         "",
         {press(48, 48), hold(68, 78), hold(68, 78), hold(68, 60)},
         {{'A', 52, 32}}},
        {__LINE__,
         {".....", ".A...", "#####"},
         "",
         {press(48, 48), hold(68, 78), hold(68, 78), hold(68, 60), hold(68, 40)},
         {{'A', 52, 24}}},
        // A failed push leaves no trace: B went a pixel toward the wall and came back.
        {__LINE__,
         {".....", "#AB#.", "....."},
         "",
         {press(48, 48), hold(68, 58)},
         {{'A', 32, 42}, {'B', 64, 32}}},
        {__LINE__,
         {"........", ".ABC....", "........"},
         "",
         {press(48, 48), hold(53, 48)},
         {{'A', 37, 32}, {'B', 69, 32}, {'C', 101, 32}}},
        // The pointer left of the window pulls the block off the board; releasing it there
        // snaps it onto a cell boundary at -64 (-56 is nearer -64 than -32).
        {__LINE__,
         {"....", "A...", "...."},
         "",
         {press(16, 48), hold(-40, 48), hold(-40, 48), hold(-40, 48)},
         {{'A', -56, 32}}},
        {__LINE__,
         {"....", "A...", "...."},
         "",
         {press(16, 48), hold(-40, 48), hold(-40, 48), hold(-40, 48), release(-40, 48)},
         {{'A', -64, 32}}},
        // One pixel inside the left edge is on the square.
        {__LINE__, open, "", {press(33, 48), hold(80, 48)}, {{'A', 58, 32}}},
        {__LINE__, open, "", {press(32, 48), hold(80, 48)}, {{'A', 32, 32}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        board b(r.before, r.header);
        std::ostringstream report;
        playFrames(b.level, r.script, report);
        expectSpots(b, r.expected);
    }
}

TEST(NiveauPick, HoldsTheLastMovableBlockUnderThePointer) {
    board b({"ABC.", "...."}, "solidity: A=1 B=1 C=1");
    b['B'].move(-32, 0); // A and B share the first cell
    b['C'].move(-64, 0); // and so does C, fixed below
    b['C'].setMovable(false);
    std::ostringstream report;
    playFrames(b.level, {press(16, 16), hold(40, 16)}, report);
    EXPECT_EQ(b.level.selected, &b['B']);
    expectSpots(b, {{'A', 0, 0}, {'B', 24, 0}, {'C', 0, 0}});
}

TEST(NiveauRelease, SnapsThenTestsTheSolution) {
    board b({"#A.a#", "#B.b#"});
    std::ostringstream report;
    // Both must stand on their targets: the first release leaves B behind.
    EXPECT_EQ(
        playFrames(b.level, {press(48, 16), hold(98, 16), hold(98, 16), hold(98, 16)}, report), 0);
    EXPECT_FALSE(b.level.won);
    EXPECT_EQ(playFrames(b.level, {release(98, 16)}, report), 0); // 66 pixels snaps to 64
    EXPECT_FALSE(b.level.won);
    EXPECT_EQ(b.picture(), joined({"#..A#", "#B..#"}));
    int solved = playFrames(b.level,
                            {press(48, 48), hold(111, 48), hold(111, 48), hold(111, 48),
                             release(111, 48), press(48, 48), release(48, 48)},
                            report);
    EXPECT_EQ(solved, 1);
    EXPECT_TRUE(b.level.won);
    EXPECT_FALSE(b.level.escaped);
    EXPECT_EQ(b.picture(), joined({"#..A#", "#..B#"}));
}

TEST(NiveauRelease, AlreadySolvedOnlyAtTheFirstRelease) {
    board b({"#A.#"});
    b['A'].carres.front().addPossibleEndPosition(position(1, 0));
    std::ostringstream report;
    playFrames(b.level, {release(48, 16), release(48, 16), press(80, 16), release(80, 16)}, report);
    EXPECT_FALSE(b.level.won); // the press held nothing, so nothing was released
    EXPECT_EQ(playFrames(b.level, {press(48, 16), hold(48, 16), release(48, 16)}, report), 1);
    EXPECT_TRUE(b.level.won);
}

TEST(NiveauRelease, WithoutMovableBlocksNeverSolved) {
    board b({"#.#"});
    std::ostringstream report;
    playFrames(b.level, {press(16, 16), release(16, 16), press(48, 16), release(48, 16)}, report);
    EXPECT_TRUE(b.level.isGood());
    EXPECT_FALSE(b.level.won);
}

TEST(NiveauLeave, EscapeAndSolveInOneFrameSetBoth) {
    board b({"#Aa#"});
    std::ostringstream report;
    frame last = release(80, 16);
    last.leave = true;
    EXPECT_EQ(playFrames(b.level, {press(48, 16), hold(80, 16), hold(80, 16), last}, report), 1);
    EXPECT_TRUE(b.level.won);
    EXPECT_TRUE(b.level.escaped);
}

TEST(NiveauLeave, EscapeDoesNotCutTheFrameShort) {
    board b({"#A.#"});
    std::ostringstream report;
    frame leave = hold(80, 16);
    leave.leave = true;
    playFrames(b.level, {press(48, 16), leave}, report);
    EXPECT_TRUE(b.level.escaped);
    EXPECT_FALSE(b.level.won);
    // The drag of that frame still ran.
    expectSpots(b, {{'A', 58, 0}});
}

TEST(NiveauCellReport, OneLinePerFreshPress) {
    struct row {
        int line;
        std::vector<frame> script;
        const char* expected;
    } rows[] = {
        {__LINE__, {press(69, 5)}, "<carre x=\"2\" y=\"0\"/>\n"}, // third column, first row
        {__LINE__, {press(69, 5), hold(69, 5), hold(200, 100)}, "<carre x=\"2\" y=\"0\"/>\n"},
        {__LINE__, {release(69, 5), hold(0, 0)}, "<carre x=\"0\" y=\"0\"/>\n"},
        {__LINE__,
         {press(48, 48), release(48, 48), press(319, 319)},
         "<carre x=\"1\" y=\"1\"/>\n<carre x=\"9\" y=\"9\"/>\n"},
        {__LINE__, {press(-5, 40)}, "<carre x=\"0\" y=\"1\"/>\n"}, // truncated toward zero
        {__LINE__, {press(-40, -33)}, "<carre x=\"-1\" y=\"-1\"/>\n"},
        {__LINE__, {hold(10, 10), hold(20, 20)}, "<carre x=\"0\" y=\"0\"/>\n"},
        {__LINE__, {release(10, 10)}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        board b({"..........", "..........", "..........", "..........", "..........", "..........",
                 "..........", "..........", "..........", ".........."});
        std::ostringstream report;
        playFrames(b.level, r.script, report);
        EXPECT_EQ(report.str(), r.expected);
    }
}

TEST(NiveauCellReport, FlushedAtOnce) {
    board b({"...."});
    struct counting : std::stringbuf {
        int flushes = 0;
        int sync() override {
            flushes++;
            return 0;
        }
    } counter;
    std::ostream watched(&counter);
    playFrames(b.level, {press(40, 10)}, watched);
    EXPECT_EQ(counter.str(), "<carre x=\"1\" y=\"0\"/>\n");
    EXPECT_EQ(counter.flushes, 1);
}

TEST(NiveauPointer, MappedFromTheWindowsCurrentSize) {
    board b({"........", ".A......", "........"});
    std::ostringstream report;
    frameInput input;
    input.mouseDown = true;
    input.windowWidth = 2 * 256; // twice as wide, as tall as the board
    input.windowHeight = 96;
    input.pointerX = 2 * 48;
    input.pointerY = 48;
    b.level.play(input, report);
    EXPECT_EQ(report.str(), "<carre x=\"1\" y=\"1\"/>\n");
    ASSERT_EQ(b.level.selected, &b['A']);
    input.pointerX = 2 * 58 + 1; // board x 58
    b.level.play(input, report);
    expectSpots(b, {{'A', 42, 32}});
}

TEST(NiveauCellReport, CellsNeedNotBeSquare) {
    niveau level;
    level.sizex = 40;
    level.sizey = 20;
    std::ostringstream report;
    playFrames(level, {press(119, 79), release(119, 79), press(120, 80)}, report);
    EXPECT_EQ(report.str(), "<carre x=\"2\" y=\"3\"/>\n<carre x=\"3\" y=\"4\"/>\n");
}

// With cells narrower than a frame's pull, the chain leaves the places it started from within
// the frame; wherever it starts, the push must keep finding every block of it.
TEST(NiveauDrag, ChainOfSmallBlocksFollowsAWholeFrame) {
    struct row {
        int line;
        std::vector<std::string> before;
        char held;
        int dx, dy;
    } rows[] = {
        {__LINE__, {"........................", "..........ABCD.........."}, 'D', -40, 0},
        {__LINE__, {"........................", "..........ABCD.........."}, 'A', 40, 0},
        {__LINE__,
         {"....", "....", "....", "....", "....", "....", ".A..", ".B..", ".C..", ".D.."},
         'D',
         0,
         -40},
        {__LINE__,
         {".A..", ".B..", ".C..", ".D..", "....", "....", "....", "....", "....", "...."},
         'A',
         0,
         40},
    };
    for (const row& r : rows) {
        for (int shift = 0; shift < 64; shift++) {
            SCOPED_TRACE(testing::Message() << "line " << r.line << " shift " << shift);
            board b(r.before, "cell: 6");
            b.level.casex = 100;
            b.level.casey = 100;
            for (block& each : b.level.blocks)
                each.move(r.dx != 0 ? shift : 0, r.dy != 0 ? shift : 0);
            std::vector<std::pair<int, int>> start;
            for (block& each : b.level.blocks)
                start.emplace_back(each.carres.front().x, each.carres.front().y);
            const carre& grip = b[r.held].carres.front();
            int x = grip.x + 3, y = grip.y + 3;
            std::ostringstream report;
            playFrames(b.level, {press(x, y), hold(x + r.dx, y + r.dy)}, report);
            int sx = r.dx > 0 ? 26 : r.dx < 0 ? -26 : 0, sy = r.dy > 0 ? 26 : r.dy < 0 ? -26 : 0;
            auto from = start.begin();
            for (block& each : b.level.blocks) {
                EXPECT_EQ(each.carres.front().x, from->first + sx);
                EXPECT_EQ(each.carres.front().y, from->second + sy);
                ++from;
            }
        }
    }
}
