// Level play: pushing, the drag loop, picking, snapping on release, the flags and the cell line.
#include "niveauPicture.hpp"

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
        const char* legend;
        char pushed;
        int dx, dy;
        bool expected;
        std::vector<std::string> after; // when the push succeeds
    } rows[] = {
        {__LINE__, {"#ABC.#"}, "", 'A', 32, 0, true, {"#.ABC#"}},
        {__LINE__, {"#ABC#"}, "", 'A', 1, 0, false, {}}, // the chain ends at a wall
        {__LINE__, {"#ABC.#"}, "", 'A', -1, 0, false, {}},
        {__LINE__, {"#ABC.#"}, "", 'B', 32, 0, true, {"#A.BC#"}}, // only what is in the way
        {__LINE__, {"#AB..#"}, "B:f", 'A', 1, 0, false, {}},      // a fixed block in the chain
        {__LINE__, {"#AB..#"}, "A:f", 'A', 1, 0, false, {}},      // a fixed block never moves
        {__LINE__, {"#ABC.#"}, "B:h", 'A', 32, 0, true, {"#.ABC#"}},
        {__LINE__, {"#ABC.#"}, "B:v", 'A', 1, 0, false, {}}, // wrong axis inside the chain
        {__LINE__, {"#A...#"}, "A:v", 'A', 1, 0, false, {}}, // wrong axis for the block itself
        {__LINE__, {"#A...#"}, "A:h", 'A', 0, 1, false, {}},
        {__LINE__, {".A.", ".B.", "..."}, "B:v", 'A', 0, 32, true, {"...", ".A.", ".B."}},
        {__LINE__, {".A.", ".B.", "..."}, "B:h", 'A', 0, 1, false, {}},
        {__LINE__, {"#AB..#"}, "A:s1 B:s1", 'A', 32, 0, true, {"#.*..#"}}, // passes through
        {__LINE__, {"#AB..#"}, "A:s1 B:s2", 'A', 32, 0, true, {"#.AB.#"}},
        {__LINE__, {"#AB..#"}, "A:s1", 'A', 32, 0, true, {"#.AB.#"}}, // group 0 collides
        {__LINE__, {"#AB#", "#.B#", "#..#"}, "", 'B', 0, 32, true, {"#A.#", "#.B#", "#.B#"}},
        // A block that pushes two others, which both push one more.
        {__LINE__, {"ABD.", "ACD.", "...."}, "", 'A', 32, 0, true, {".ABD", ".ACD", "...."}},
        {__LINE__, {"ABD#", "ACD.", "...."}, "", 'A', 1, 0, false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        board b(r.before, r.legend);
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

std::vector<std::string> randomBoard(std::mt19937& random) {
    std::vector<std::string> rows(7, std::string(9, '.'));
    std::uniform_int_distribution<int> cell(0, 8), what(0, 9);
    for (char name = 'A'; name <= 'P'; name++) {
        int x = cell(random) % 9, y = cell(random) % 7;
        int length = 1 + what(random) % 3;
        bool across = what(random) % 2 == 0;
        for (int i = 0; i < length; i++) {
            int cx = across ? x + i : x, cy = across ? y : y + i;
            if (cx < 9 && cy < 7 && rows[cy][cx] == '.')
                rows[cy][cx] = name;
        }
    }
    for (int i = 0; i < 6; i++) {
        int x = cell(random) % 9, y = cell(random) % 7;
        if (rows[y][x] == '.')
            rows[y][x] = '#';
    }
    return rows;
}

TEST(NiveauTryMovement, WithoutOverlapsDoesWhatThePlainChainPushDoes) {
    std::mt19937 random(2024);
    const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int succeeded = 0, failed = 0, chains = 0;
    for (int round = 0; round < 200; round++) {
        std::vector<std::string> rows = randomBoard(random);
        std::string legend;
        for (char name = 'A'; name <= 'P'; name++) {
            if (joined(rows).find(name) == std::string::npos)
                continue;
            const char* rules[] = {"", "h", "v", "s1", "s2", "hs1", ""};
            std::string rule = rules[random() % 7];
            if (!rule.empty())
                legend += std::string(" ") + name + ":" + rule;
        }
        board mine(rows, legend), plain(rows, legend);
        for (int attempt = 0; attempt < 60; attempt++) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << " attempt " << attempt << joined(rows) << "\n"
                         << legend);
            size_t pick = random() % mine.names.size();
            const int* m = moves[random() % 4];
            int step = 1 + static_cast<int>(random() % 20);
            auto a = mine.level.blocks.begin();
            auto b = plain.level.blocks.begin();
            std::advance(a, pick);
            std::advance(b, pick);
            for (block& each : mine.level.blocks)
                each.savePosition();
            for (block& each : plain.level.blocks)
                each.savePosition();
            bool expected = chainPush(plain.level, *b, m[0] * step, m[1] * step);
            ASSERT_EQ(mine.level.tryMovement(*a, m[0] * step, m[1] * step), expected);
            if (!expected) {
                failed++;
                for (block& each : mine.level.blocks)
                    each.comeBack();
                for (block& each : plain.level.blocks)
                    each.comeBack();
            } else {
                succeeded++;
            }
            int moved = 0;
            auto other = plain.level.blocks.begin();
            for (block& each : mine.level.blocks) {
                for (auto p = each.carres.begin(), q = other->carres.begin();
                     p != each.carres.end(); ++p, ++q) {
                    ASSERT_EQ(p->x, q->x);
                    ASSERT_EQ(p->y, q->y);
                }
                moved += each.carres.front().x != each.carres.front().savedX ||
                         each.carres.front().y != each.carres.front().savedY;
                ++other;
            }
            chains += expected && moved > 1;
        }
    }
    // The boards must exercise all three outcomes, or the comparison proves little.
    EXPECT_GT(succeeded, 1000);
    EXPECT_GT(failed, 1000);
    EXPECT_GT(chains, 300);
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
        const char* legend;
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
         "C:v",
         {press(48, 48), hold(80, 48), hold(80, 48), release(80, 48)},
         {"#######", "#ABC..#", "#######"}},
        {__LINE__, // passes through a block of its own group
         {"######", "#AB..#", "######"},
         "A:s1 B:s1",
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
         "A:f",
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
        board b(r.before, r.legend);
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
        const char* legend;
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
        {__LINE__, open, "A:h", {press(48, 48), hold(58, 78)}, {{'A', 42, 32}}},
        {__LINE__, open, "A:v", {press(48, 48), hold(78, 58)}, {{'A', 32, 42}}},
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
        board b(r.before, r.legend);
        std::ostringstream report;
        playFrames(b.level, r.script, report);
        expectSpots(b, r.expected);
    }
}

TEST(NiveauPick, HoldsTheLastMovableBlockUnderThePointer) {
    board b({"ABC.", "...."}, "A:s1 B:s1 C:s1");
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
