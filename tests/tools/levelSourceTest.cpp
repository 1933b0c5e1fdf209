// Level sources: what a source gives, what it may not say, and the level.xml made from it.
#include "levelSource.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Tests the text form of levels in both directions: parseLevelSource turns text into a levelSource
// or throws with the source's name and line, levelXml writes the game's file from it, and
// levelSourceText writes the text again. To compare a parsed level at a glance, summary flattens
// it into lines and uses cells for the targets of a square, with an empty list giving an empty
// string. The last test ties the reader and the writer together over the level files of the source
// tree, so a change to one of them usually needs the other changed as well.
std::string cells(const std::vector<cell>& list) {
    std::string text;
    for (cell c : list)
        text += (text.empty() ? "" : " ") + cellText(c);
    return text;
}

// The level as lines: the header values, then one line a piece with its rules and each square
// with the targets it may end on.
std::vector<std::string> summary(const levelSource& level) {
    // The values of the header are printed even when the source leaves them out, so the expected
    // lines also pin the defaults: a cell of 32 pixels and NONE for both effects.
    std::vector<std::string> out{
        std::to_string(level.board.width) + "x" + std::to_string(level.board.height) + " cell " +
        std::to_string(level.cell) + " win " + level.win + " escape " + level.escape};
    for (std::size_t i = 0; i < level.board.pieces.size(); ++i) {
        const piece& p = level.board.pieces[i];
        // Letters and pieces run in parallel, the letter at i naming the piece at i. With at, a
        // list of letters that is too short throws instead of reading past its end.
        std::string line(1, level.letters.at(i));
        line += p.movable ? "" : " fixed";
        // A piece that is free to move both ways adds nothing here, and neither does a solidity of
        // 0 below, so a plain block is just its letter and its squares.
        line += p.direction == horizontalOnly ? " horizontal"
                : p.direction == verticalOnly ? " vertical"
                                              : "";
        line += p.solidity != 0 ? " solidity " + std::to_string(p.solidity) : "";
        line += ":";
        // The targets have one list for each square, at the same index. A square with an empty
        // list may end anywhere and is printed without the arrow.
        for (std::size_t s = 0; s < p.squares.size(); ++s) {
            line += " " + cellText(p.squares[s]);
            // With A at column 0 and its target at column 2 this gives "(0, 0) > (2, 0)". Under
            // "choices" a square can have several targets, and they follow the arrow one after
            // another.
            if (!p.targets[s].empty())
                line += " > " + cells(p.targets[s]);
        }
        out.push_back(line);
    }
    return out;
}

TEST(LevelSource, GivesTheBoardTheBlocksAndTheirRules) {
    // The expected lines also fix the order of the pieces. It matters beyond this test, because
    // levelXml writes the blocks in that order.
    struct row {
        int line;
        std::string text;
        std::vector<std::string> expected;
    } rows[] = {
        {__LINE__, "board:\nA.a\n", {"3x1 cell 32 win NONE escape NONE", "A: (0, 0) > (2, 0)"}},
        // Walls first, then the letters in their order, wherever they stand.
        {__LINE__,
         "cell: 40\nwin: cursorWave\nescape: flip3d\n\nboard:\n#B.A#\n",
         {"5x1 cell 40 win cursorWave escape flip3d", "# fixed: (0, 0) (4, 0)", "A: (3, 0)",
          "B: (1, 0)"}},
        {__LINE__,
         "horizontal: H\nvertical: V\nfixed: F\nsolidity: H=1 V=12\nboard:\nHVF\n",
         {"3x1 cell 32 win NONE escape NONE", "F fixed: (2, 0)", "H horizontal solidity 1: (0, 0)",
          "V vertical solidity 12: (1, 0)"}},
        // A block's squares need not touch; the k-th target goes to the k-th square.
        {__LINE__,
         "board:\nA.A\n...\nb.b\nB.B\n",
         {"3x4 cell 32 win NONE escape NONE", "A: (0, 0) (2, 0)",
          "B: (0, 3) > (0, 2) (2, 3) > (2, 2)"}},
        // Targets under a start in the goal map, where only lower-case letters count.
        {__LINE__,
         "board:\n#AB.#\ngoal:\n##ba#\n",
         {"5x1 cell 32 win NONE escape NONE", "# fixed: (0, 0) (4, 0)", "A: (1, 0) > (3, 0)",
          "B: (2, 0) > (2, 0)"}},
        // A target in both maps is one target.
        {__LINE__,
         "board:\nA.a\ngoal:\n..a\n",
         {"3x1 cell 32 win NONE escape NONE", "A: (0, 0) > (2, 0)"}},
        {__LINE__,
         "choices: A\nboard:\na.A\n.Aa\n",
         {"3x2 cell 32 win NONE escape NONE", "A: (2, 0) > (0, 0) (2, 1) (1, 1) > (0, 0) (2, 1)"}},
        // The key block comes last, wherever its letter stands, so that it is drawn on top.
        {__LINE__,
         "key: A\nboard:\nAB.a\n",
         {"4x1 cell 32 win NONE escape NONE", "B: (1, 0)", "A: (0, 0) > (3, 0)"}},
        // Comments anywhere, blank lines around the maps, Windows line ends.
        {__LINE__,
         "; a level\r\nwin: NONE\r\n\r\nboard:\r\n; the start\r\nA.\r\n\r\ngoal:\r\n.a\r\n\r\n",
         {"2x1 cell 32 win NONE escape NONE", "A: (0, 0) > (1, 0)"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // The name given to the parser is used only in its messages, so it does not show in the
        // summary.
        EXPECT_EQ(summary(parseLevelSource(r.text, "x.level")), r.expected);
    }
}

TEST(LevelSource, RefusesWhatItCannotMean) {
    struct row {
        int line;
        std::string text;
        std::string message;
    } rows[] = {
        {__LINE__, "", "x.level:1: no \"board:\" line"},
        {__LINE__, "win: NONE\n", "x.level:1: no \"board:\" line"},
        {__LINE__, "size: 3\nboard:\nA\n", "x.level:1: unknown key \"size\""},
        {__LINE__, "cell 40\nboard:\nA\n", "x.level:1: not a \"key: value\" line"},
        {__LINE__, "cell: 40\ncell: 32\nboard:\nA\n", "x.level:2: \"cell\" given twice"},
        {__LINE__, "win: flip3d\nboard:\nA\n", "x.level:1: \"flip3d\" is no win effect"},
        {__LINE__, "escape: blur\nboard:\nA\n", "x.level:1: \"blur\" is no escape effect"},
        {__LINE__, "cell: 0\nboard:\nA\n", "x.level:1: a cell is 1 to 8192 pixels, not 0"},
        {__LINE__, "cell: 4x\nboard:\nA\n", "x.level:1: a cell is 1 to 8192 pixels, not 4x"},
        {__LINE__, "horizontal: AB\nboard:\nAB\n", "x.level:1: \"AB\" is no block letter"},
        {__LINE__, "fixed: a\nboard:\nA\n", "x.level:1: \"a\" is no block letter"},
        {__LINE__, "solidity: A1\nboard:\nA\n", "x.level:1: \"A1\" is no LETTER=NUMBER pair"},
        {__LINE__, "solidity: A=-1\nboard:\nA\n", "x.level:1: \"A=-1\" is no LETTER=NUMBER pair"},
        {__LINE__, "\nvertical: B\nboard:\nA\n", "x.level:2: no block B on the board"},
        {__LINE__, "horizontal: A\nvertical: A\nboard:\nA\n",
         "x.level:1: block A is both horizontal and vertical"},
        {__LINE__, "board:\n\nA\n", "x.level:2: the board map has no row"},
        {__LINE__, "board:\nA..\n..\n", "x.level:3: a row of 2 cells, after 3"},
        {__LINE__, "board:\nA.\n\n..\n", "x.level:4: text after the maps"},
        {__LINE__, "board:\nA.\ngoal:\n.a\ngoal:\n.a\n", "x.level:5: text after the maps"},
        {__LINE__, "board:\nA.\ngoal:\n", "x.level:3: the goal map has no row"},
        {__LINE__, "board:\nA.\ngoal:\n.a.\n",
         "x.level:4: the goal map is 3x1 cells, the board 2x1"},
        {__LINE__, "board:\nA-\n",
         "x.level:2: '-' is no cell: '#' wall, '.' floor, 'A' to 'Z' a block, 'a' to 'z' a target"},
        {__LINE__, "board:\nA.\n.b\n", "x.level:3: target 'b' of no block B"},
        {__LINE__, "board:\nA.\ngoal:\nb.\n", "x.level:4: target 'b' of no block B"},
        {__LINE__, "board:\nAA\naa\na.\n", "x.level:2: block A has 2 squares and 3 targets"},
        {__LINE__, "board:\nAA\na.\n.a\n", "x.level:2: the targets of block A are not its shape"},
        {__LINE__, "theme: Stone\nboard:\nA\n", "x.level:1: \"Stone\" is no theme name (a-z)"},
        {__LINE__, "emblem:\nboard:\nA\n", "x.level:1: \"\" is no emblem name (a-z)"},
        {__LINE__, "caption:  \nboard:\nA\n", "x.level:1: an empty caption"},
        {__LINE__, "key: AB\nboard:\nA\n", "x.level:1: \"AB\" is no block letter"},
        {__LINE__, "key: B\nboard:\nA\n", "x.level:1: no block B on the board"},
        {__LINE__, "key: A\nboard:\nA.\n", "x.level:1: the key block A has no target"},
        {__LINE__, "fixed: A\nkey: A\nboard:\nAa\n", "x.level:2: the key block A is fixed"},
        {__LINE__, "hardest: 12\nboard:\nA\n",
         "x.level:1: \"12\" is not \"N steps\" or \"N drags\""},
        {__LINE__, "hardest: 12 moves\nboard:\nA\n",
         "x.level:1: \"12 moves\" is not \"N steps\" or \"N drags\""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // ADD_FAILURE records a failure without throwing, so the handler below does not swallow it
        // and the remaining rows still run. An exception of a type other than runtime_error is not
        // caught here and fails the whole test.
        try {
            parseLevelSource(r.text, "x.level");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // One side is a C string and the other a std::string, so the texts are compared and
            // not the pointers.
            EXPECT_EQ(e.what(), r.message);
        }
    }
}

TEST(LevelSource, MakesTheLevelFileOfItsBoard) {
    // In the goal map a is on column 2 and b on column 3 of row 1, so those cells become the
    // targets of A and B. B may only move along row 0, and its target lies on a wall, so this
    // level could never be won. Reading and writing do not judge that; the test is only about what
    // gets written.
    const levelSource level = parseLevelSource("cell: 40\n"
                                               "win: cursorWave\n"
                                               "horizontal: B\n"
                                               "solidity: B=2\n"
                                               "board:\n"
                                               "#AB#\n"
                                               "#..#\n"
                                               "goal:\n"
                                               "....\n"
                                               "..ab\n",
                                               "x.level");
    // The four wall squares become one fixed block, row by row, ahead of the lettered blocks.
    // Direction and solidity are written only for the block that has them, while the escape effect
    // is written although the source does not name it.
    EXPECT_EQ(levelXml(level), "<plateau sizex=\"40\" sizey=\"40\" casex=\"4\" casey=\"2\"/>\n"
                               "<background src=\"background.png\"/>\n"
                               "<foreground src=\"foreground.png\"/>\n"
                               "<winEffect predefined=\"cursorWave\"/>\n"
                               "<escapeEffect predefined=\"NONE\"/>\n"
                               "<block type=\"fixed\">\n"
                               "    <carre x=\"0\" y=\"0\"/>\n"
                               "    <carre x=\"3\" y=\"0\"/>\n"
                               "    <carre x=\"0\" y=\"1\"/>\n"
                               "    <carre x=\"3\" y=\"1\"/>\n"
                               "</block>\n"
                               "<block type=\"movable\">\n"
                               "    <carre x=\"1\" y=\"0\">\n"
                               "        <possibleEndPosition x=\"2\" y=\"1\"/>\n"
                               "    </carre>\n"
                               "</block>\n"
                               "<block type=\"movable\" direction=\"horizontal\" solidity=\"2\">\n"
                               "    <carre x=\"2\" y=\"0\">\n"
                               "        <possibleEndPosition x=\"3\" y=\"1\"/>\n"
                               "    </carre>\n"
                               "</block>\n");
    // Without walls the fixed block is written all the same, empty.
    EXPECT_EQ(levelXml(parseLevelSource("board:\nA\n", "x.level")),
              "<plateau sizex=\"32\" sizey=\"32\" casex=\"1\" casey=\"1\"/>\n"
              "<background src=\"background.png\"/>\n"
              "<foreground src=\"foreground.png\"/>\n"
              "<winEffect predefined=\"NONE\"/>\n"
              "<escapeEffect predefined=\"NONE\"/>\n"
              "<block type=\"fixed\">\n"
              "</block>\n"
              "<block type=\"movable\">\n"
              "    <carre x=\"0\" y=\"0\"/>\n"
              "</block>\n");
}

// A map cell holds one letter and one target: a position that needs two, as blocks that pass
// through each other can make, is refused rather than written as another position.
TEST(LevelSource, WritingRefusesTwoOfAKindOnACell) {
    struct row {
        int line;
        // Selects which of the two clashes the row sets up. Each row makes only one, so the
        // message shows which rule refused the level.
        bool sharedSquare; // else a shared target
        std::string message;
    } rows[] = {
        {__LINE__, true, "two blocks on column 1, row 0"},
        {__LINE__, false, "two targets on column 1, row 0"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // Parsed as a valid level first and then changed in memory, because a map could not spell
        // out the clash in the first place. A starts on (1, 0) with its target on (2, 1), B on (2,
        // 0) with its target on (3, 1).
        levelSource level = parseLevelSource("solidity: A=1 B=1\nboard:\n#AB.\n..ab\n", "x.level");
        // The indices below rely on this order, with the wall as piece 0, A as 1 and B as 2. An
        // assertion that stops the test keeps the wrong pieces from being changed.
        ASSERT_EQ(level.letters, "#AB");
        piece& a = level.board.pieces[1];
        piece& b = level.board.pieces[2];
        // Either B moves onto A's square (1, 0), or both blocks get (1, 0) as the single target of
        // their single square. In the second case the target also lies under A's start, which is
        // allowed, so the message must speak of two targets.
        if (r.sharedSquare)
            b.squares = a.squares;
        else
            b.targets = a.targets = {{cell{1, 0}}};
        try {
            // The text is of no interest and is dropped: the call has to throw before it returns
            // any.
            levelSourceText(level);
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), r.message);
        }
    }
}

TEST(LevelSource, KeepsHowTheLevelIsDrawnApartFromTheLevel) {
    // The lines stand in the order in which levelSourceText writes them, since the last check of
    // this test compares the written text with this very string. Put in another order they would
    // still be read, but that check would fail.
    const std::string looks = "theme: ice\n"
                              "key: A\n"
                              "caption: Drag the red block onto its outline\n"
                              "emblem: crown\n"
                              "hardest: 83 steps\n";
    const levelSource level = parseLevelSource(looks + "board:\nAa\n", "x.level");
    EXPECT_EQ(level.looks.theme, "ice");
    EXPECT_EQ(level.looks.key, 'A');
    EXPECT_EQ(level.looks.caption, "Drag the red block onto its outline");
    EXPECT_EQ(level.looks.emblem, "crown");
    // This value sits in the level itself and not among its looks, and it is kept as text, number
    // and unit together.
    EXPECT_EQ(level.hardest, "83 steps");
    // The game never sees any of it.
    EXPECT_EQ(levelXml(level), levelXml(parseLevelSource("board:\nAa\n", "x.level")));
    // The writer puts an empty line between the header and the map and leaves out values that
    // equal the defaults, such as the cell size. The target stays in the board map, as no goal map
    // is needed when it does not lie under a start.
    EXPECT_EQ(levelSourceText(level), looks + "\nboard:\nAa\n");
}

// The written text of every shipped source and template reads back as the same level.
TEST(LevelSource, WrittenTextReadsBackAsTheSameLevel) {
    // Counts the files compared, so that the test cannot pass by finding none.
    int read = 0;
    for (const char* dir : {"/data/source", "/data/templates"})
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(QUARN_SOURCE_DIR) + dir)) {
            if (entry.path().extension() != ".level")
                continue;
            // Adds the file's path to any failure below; otherwise the failures of dozens of files
            // would look alike.
            SCOPED_TRACE(entry.path().string());
            const levelSource level = readLevelSource(entry.path().string());
            // Parses from memory without writing a file. "written" stands in for the file name, so
            // a parse error tells whether the original or the rewritten text was refused.
            const levelSource again = parseLevelSource(levelSourceText(level), "written");
            EXPECT_EQ(again.win, level.win);
            EXPECT_EQ(again.escape, level.escape);
            EXPECT_EQ(again.cell, level.cell);
            // The letters, the looks and the hardest figure do not appear in level.xml, so they
            // need comparisons of their own; the one of the two files below could not notice their
            // loss.
            EXPECT_EQ(again.letters, level.letters);
            EXPECT_EQ(again.looks.theme, level.looks.theme);
            EXPECT_EQ(again.looks.key, level.looks.key);
            EXPECT_EQ(again.looks.caption, level.looks.caption);
            EXPECT_EQ(again.looks.emblem, level.looks.emblem);
            EXPECT_EQ(again.hardest, level.hardest);
            // Covers the whole board in one go: squares, targets, directions, solidity and the
            // order of the blocks. A field of levelSource that does not end up in this file needs
            // its own line above.
            EXPECT_EQ(levelXml(again), levelXml(level));
            ++read;
        }
    // A lower bound, so adding levels does not break the test, while removing some may call for a
    // smaller number. A directory that does not exist makes the iterator throw, but an empty one
    // would go unnoticed without this check.
    EXPECT_GE(read, 46);
}

} // namespace
