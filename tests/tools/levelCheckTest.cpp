// The level check: one fixture level per problem, and a level folder with pack problems.
#include "levelCheck.hpp"
#include "fileBytes.hpp"
#include "scratchDir.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs the level checker on prepared fixture folders and on levels and packs built while the tests
// run, and compares what it reports with expected text. The findings of checkDirectory go through
// lines, which makes them text free of this machine's paths. Most tests then compare the whole
// list, so an extra, missing or reordered finding fails them. The test of the largest levels
// instead checks the count, some chosen lines and the time taken, and one test counts errors apart
// from warnings. What a test builds goes into a scratch directory; the fixtures are only read or
// copied from.
const std::string fixtures = QUARN_TOOL_FIXTURES;

// The stream is a temporary, so it is flushed and closed when the statement ends and a check that
// follows reads the whole text. Binary mode writes line ends unchanged. The directory must exist
// already: a stream that cannot open the file drops the text without an exception.
void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Turns findings into text in the order given, with dir written as DIR, so that expected lists
// hold wherever the tests run. The dir must not be empty or a part of "DIR": the replacing loop
// searches from the start of the line again and would find it without end.
std::vector<std::string> lines(const std::vector<finding>& found, const std::string& dir) {
    std::vector<std::string> out;
    for (const finding& f : found) {
        std::string line = describe(f);
        // One finding can name the path more than once: a rejected file gives it in front and
        // again inside the game's own message, as the noLevelFile fixture shows. Replacing the
        // first place alone would leave a machine's path in the text.
        for (std::size_t at; (at = line.find(dir)) != std::string::npos;)
            line.replace(at, dir.size(), "DIR");
        out.push_back(line);
    }
    return out;
}

// Counts findings of severity error; those of another severity add nothing, so a level with
// warnings alone gives 0.
std::size_t errorsIn(const std::vector<finding>& found) {
    return std::count_if(found.begin(), found.end(),
                         [](const finding& f) { return f.level == severity::error; });
}

TEST(CheckLevel, OneFixturePerProblem) {
    // The line field holds the row's own place in this file through __LINE__. SCOPED_TRACE prints
    // it, so a failure inside the shared loop points at the row that caused it.
    struct row {
        int line;
        const char* level;
        // The findings in the order the check gives them. An empty list means the level must pass
        // without even a warning.
        std::vector<std::string> expected;
    } rows[] = {
        {__LINE__, "good", {}},
        {__LINE__,
         "unreadable",
         {"DIR/level.xml: error: the game rejects the file: error end of file"}},
        {__LINE__,
         "noLevelFile",
         {"DIR/level.xml: error: the game rejects the file: error with the "
          "filename:DIR/level.xml"}},
        {__LINE__,
         "noCells",
         {"DIR/level.xml: element 1 (plateau): error: casex=\"0\": the board needs at least one "
          "cell (the game rejects the level: \"error invalid board size\")"}},
        {__LINE__,
         "boardTooLarge",
         {"DIR/level.xml: element 1 (plateau): error: the board is 10000 pixels wide, more than "
          "the game takes (8192) (the game rejects the level: \"error invalid board size\")"}},
        {__LINE__,
         "numberOutOfRange",
         {"DIR/level.xml: element 20 (block 2, carre 1): error: x=\"1e12\" is out of range (the "
          "game rejects the level: \"error number out of range\")"}},
        {__LINE__,
         "farSquare",
         {"DIR/level.xml: element 20 (block 2, carre 1): error: x=\"40000\" is 1280000 pixels "
          "from the board's corner, farther than the game takes (the game rejects the level: "
          "\"error number out of range\")"}},
        {__LINE__,
         "cellSizeAtBlock",
         {"DIR/level.xml: element 22 (plateau): error: plateau after a block: the squares read "
          "before it keep the cell size in force then",
          "DIR/level.xml: element 7 (block 1, carre 1): error: the square is 0x32 pixels, the cell "
          "size when its block is read (the game rejects the level: \"error invalid board "
          "size\")"}},
        {__LINE__,
         "plateauAfterBlock",
         {"DIR/level.xml: element 21 (plateau): error: plateau after a block: the squares read "
          "before it keep the cell size in force then"}},
        {__LINE__,
         "squareOffBoard",
         {"DIR/level.xml: element 22 (block 2, carre 2): error: square on cell (1, 3) is off the "
          "5x3 board"}},
        {__LINE__,
         "squaresOnOneCell",
         {"DIR/level.xml: element 22 (block 2, carre 2): error: square on cell (1, 1) overlaps "
          "carre 1 of the same block"}},
        {__LINE__,
         "blocksOverlap",
         {"DIR/level.xml: element 22 (block 3): error: overlaps block 2 at the start, and the two "
          "collide"}},
        {__LINE__,
         "targetOffBoard",
         {"DIR/level.xml: element 21 (block 2, carre 1, possibleEndPosition 1): error: target cell "
          "(5, 1) is off the board"}},
        {__LINE__,
         "canLeave",
         {"DIR/level.xml: element 18 (block 2): error: can leave the board: the fixed blocks do "
          "not shut it in"}},
        {__LINE__,
         "solvedAtStart",
         {"DIR/level.xml: error: the level is solved before any move: the first release wins"}},
        {__LINE__,
         "noMovableBlock",
         {"DIR/level.xml: error: no block can be moved: the level can only be left"}},
        {__LINE__,
         "missingPicture",
         {"DIR/level.xml: element 2 (background): error: picture \"background.png\" is missing"}},
        {__LINE__,
         "unreadablePicture",
         {"DIR/level.xml: element 3 (foreground): error: picture \"foreground.png\" is not a "
          "PNG, JPEG, GIF, BMP or TGA picture, the only formats the game reads"}},
        {__LINE__,
         "pictureSize",
         {"DIR/level.xml: element 2 (background): error: picture \"background.png\" is 100x100 "
          "pixels; the board is 160x96"}},
        {__LINE__,
         "noPictures",
         {"DIR/level.xml: warning: no background picture: the board is drawn on black",
          "DIR/level.xml: warning: no foreground picture: the squares are plain white"}},
        {__LINE__,
         "hugeBoard",
         {"DIR/level.xml: warning: no background picture: the board is drawn on black",
          "DIR/level.xml: warning: no foreground picture: the squares are plain white",
          "DIR/level.xml: warning: the board has too many cells to test whether blocks can leave "
          "it"}},
        {__LINE__, "noSnapshot", {"DIR/snapshot.png: warning: the browser's picture is missing"}},
        {__LINE__,
         "bigSnapshot",
         {"DIR/snapshot.png: warning: the browser's picture is 320x240 pixels, more than the "
          "300x220 the browser has room for"}},
        {__LINE__,
         "hugeSnapshot",
         {"DIR/snapshot.png: warning: the browser's picture is wider or taller than the 2048 "
          "pixels the game loads"}},
        {__LINE__,
         "notOnCell",
         {"DIR/level.xml: element 20 (block 2, carre 1): warning: square at pixel (48, 32) is not "
          "on a cell: it snaps at the first release, and the search cannot take the level"}},
        {__LINE__,
         "ignored",
         {"DIR/level.xml: element 4 (winEffect): warning: \"flip3d\" is no winEffect the game "
          "knows: ignored",
          "DIR/level.xml: element 6: warning: the game reads no \"note\" element: ignored",
          "DIR/level.xml: element 21 (block 2): warning: type=\"Movable\" is no word the game "
          "knows: the block keeps the type read before",
          "DIR/level.xml: element 21 (block 2): warning: the game reads no colour here: ignored"}},
        // Former bugs.
        // Blocks of one kind in different places, and walls that one kind of block passes
        // through: blocks of one kind share the search for a way off the board.
        {__LINE__,
         "alikeApart",
         {"DIR/level.xml: element 28 (block 4): error: can leave the board: the fixed blocks do "
          "not shut it in",
          "DIR/level.xml: element 32 (block 6): error: can leave the board: the fixed blocks do "
          "not shut it in"}},
        // Squares across the edges of cells: the check looks for overlaps among neighbours.
        {__LINE__,
         "overlapsAcrossCells",
         {"DIR/level.xml: element 12 (block 3, carre 1): warning: square at pixel (48, 16) is not "
          "on a cell: it snaps at the first release, and the search cannot take the level",
          "DIR/level.xml: element 11 (block 3): error: overlaps block 1 at the start, and the two "
          "collide",
          "DIR/level.xml: element 11 (block 3): error: overlaps block 2 at the start, and the two "
          "collide",
          "DIR/level.xml: element 17 (block 6): error: overlaps block 4 at the start, and the two "
          "collide",
          "DIR/level.xml: element 17 (block 6): error: overlaps block 5 at the start, and the two "
          "collide",
          "DIR/level.xml: element 23 (block 7, carre 3): warning: square at pixel (16, 64) is not "
          "on a cell: it snaps at the first release, and the search cannot take the level",
          "DIR/level.xml: element 23 (block 7, carre 3): error: square at pixel (16, 64) overlaps "
          "carre 1 of the same block"}},
        // A movable block without squares: the test of whether it can leave the board ran off
        // the end of its table.
        {__LINE__, "emptyBlock", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const std::string dir = fixtures + "/levels/" + r.level;
        // Each of these directories is a single level, and checkDirectory has to see that for
        // itself: nothing here tells it whether it got a level, a pack or a folder of packs.
        const std::vector<finding> found = checkDirectory(dir);
        // Compares whole lists, so a fixture must have its own problem and no other. A new kind of
        // finding that also applies to existing fixtures means new expected lines in their rows.
        EXPECT_EQ(lines(found, dir), r.expected);
    }
}

// The largest levels the loader takes, made at test time (megabytes each). Trying every pair
// of squares for overlaps, and searching each block's way off the board on its own, took 10 to
// 20 seconds on each.
TEST(CheckLevel, LargestLevelsAreCheckedQuickly) {
    // 256 cells of 32 pixels make 8192, the widest board the game takes according to the
    // boardTooLarge row above. The levels built on this string therefore sit right at the limit.
    const std::string cells32 = R"(<plateau sizex="32" sizey="32" casex="256" casey="256"/>)";
    // Writes a square without any possibleEndPosition. The generated levels thus have no targets
    // at all, which is why each of them is expected to count as solved before any move.
    auto square = [](int x, int y) {
        return "<carre x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>";
    };
    // Two rooms of one-square blocks, walled in but for a gap in the left one's wall: 65,535
    // squares.
    std::string rooms = cells32 + "<block type=\"fixed\">";
    // One pass writes the top and bottom rows through square(i, y) and the side columns through
    // square(y, i). The test on i keeps the corners from being written twice, which would add an
    // overlap finding. The test on 100 leaves out cell (0, 100), the gap in the left wall. That
    // makes 512 + 508 - 1 = 1019 squares.
    for (int i = 0; i < 256; ++i)
        for (int y : {0, 255})
            rooms += square(i, y) + (i > 0 && i < 255 && (y > 0 || i != 100) ? square(y, i) : "");
    rooms += "</block><block type=\"fixed\">";
    // The wall between the rooms, 254 squares on column 128 from the top wall to the bottom one.
    // As a second fixed block it shifts the numbers: the first movable block is block 3, at
    // element 1 + 1 + 1019 + 1 + 254 + 1 = 1277, as the table below expects.
    for (int y = 1; y < 255; ++y)
        rooms += square(128, y);
    rooms += "</block>";
    // Fills both rooms completely, 253 columns by 254 rows or 64,262 blocks. Column 128 is left
    // out, since a block there would overlap the wall. With 1019 and 254 wall squares the total is
    // 65,535. The first block, on (1, 1), stands in the left room and so is among those that can
    // leave.
    for (int y = 1; y < 255; ++y)
        for (int x = 1; x < 255; ++x)
            if (x != 128)
                rooms += "<block>" + square(x, y) + "</block>";
    // Fixed and movable one-square blocks in turn, like the squares of a chessboard.
    std::string chessboard = cells32;
    // A cell is fixed when its column and row are both even or both odd, so (0, 0) is fixed and
    // (1, 0) holds block 2, the first movable one. A movable block inside the board has fixed
    // squares on all four sides. Of the 1020 cells on the edge half are movable, which gives 510
    // findings, and the four common ones make 514.
    for (int i = 0; i < 65536; ++i)
        chessboard += std::string(i % 2 == i / 256 % 2 ? "<block type=\"fixed\">" : "<block>") +
                      square(i % 256, i / 256) + "</block>";
    // One block of a square on every cell, the last on the first's.
    std::string oneBlock = cells32 + "<block>";
    // Stops at 65,535 squares, so that the one added after the loop is number 65,536. It repeats
    // cell (0, 0), which puts the only overlap at the very end of the block, as far as possible
    // from the square it lies on. Cell (255, 255) stays empty.
    for (int i = 0; i < 65535; ++i)
        oneBlock += square(i % 256, i / 256);
    oneBlock += square(0, 0) + "</block>";
    // One-pixel blocks on a board of 8192 x 8192 cells, the last on the first's pixel.
    std::string pixels = R"(<plateau sizex="1" sizey="1" casex="8192" casey="8192"/>)";
    // The first 65,535 blocks lie side by side along the top eight rows, and only the last one
    // goes back to (0, 0). Each block takes two elements after the plateau, so block n is element
    // 2n and block 65,536 is element 131,072. The board has over 67 million cells, too many for
    // the test of whether blocks can leave, hence that warning in its row.
    for (int i = 0; i < 65536; ++i)
        pixels +=
            "<block>" + square(i < 65535 ? i % 8192 : 0, i < 65535 ? i / 8192 : 0) + "</block>";
    // What each generated level gets whatever its blocks are: it names no pictures, has no
    // targets, and its directory holds nothing but level.xml.
    const std::vector<std::string> unpictured = {
        "DIR/level.xml: warning: no background picture: the board is drawn on black",
        "DIR/level.xml: warning: no foreground picture: the squares are plain white",
        "DIR/level.xml: error: the level is solved before any move: the first release wins",
        "DIR/snapshot.png: warning: the browser's picture is missing"};
    struct row {
        int line;
        // A reference, so the table does not copy strings of megabytes. The strings it refers to
        // must outlive the table, as the locals above do.
        const std::string& description;
        // The total, with the four common findings included: 127 x 254 = 32,258 blocks that can
        // leave and 4 more make 32,262 for the two rooms.
        std::size_t findings;
        std::vector<std::string> among; // besides those of a level without pictures
    } rows[] = {
        // Each of the 127 x 254 blocks of the left room can leave.
        {__LINE__,
         rooms,
         32262,
         {"DIR/level.xml: element 1277 (block 3): error: can leave the board: the fixed blocks do "
          "not shut it in"}},
        // The movable blocks of the board's edge can leave, the others are shut in.
        {__LINE__,
         chessboard,
         514,
         {"DIR/level.xml: element 4 (block 2): error: can leave the board: the fixed blocks do "
          "not shut it in"}},
        {__LINE__,
         oneBlock,
         6,
         {"DIR/level.xml: element 65538 (block 1, carre 65536): error: square on cell (0, 0) "
          "overlaps carre 1 of the same block",
          "DIR/level.xml: element 2 (block 1): error: can leave the board: the fixed blocks do not "
          "shut it in"}},
        {__LINE__,
         pixels,
         6,
         {"DIR/level.xml: element 131072 (block 65536): error: overlaps block 1 at the start, and "
          "the two collide",
          "DIR/level.xml: warning: the board has too many cells to test whether blocks can leave "
          "it"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // Made anew in each pass, so that no row meets the level.xml of the row before.
        scratchDir dir;
        writeAll(dir.path + "/level.xml", r.description);
        // Taken after the file is written, so the time covers the check and the making of its text
        // but not the writing. The steady clock is not moved by changes to the system time.
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> found = lines(checkDirectory(dir.path), dir.path);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), 5.0);
        // The count and the search below work together. The rows name only one or two findings of
        // their own out of up to tens of thousands; the rest are held to their number alone.
        EXPECT_EQ(found.size(), r.findings);
        std::vector<std::string> among = r.among;
        among.insert(among.end(), unpictured.begin(), unpictured.end());
        // Looks for each line anywhere in the list, so unlike the other tests this one does not
        // fix the order. A line that is not found is printed with the failure.
        for (const std::string& line : among)
            EXPECT_TRUE(std::find(found.begin(), found.end(), line) != found.end()) << line;
    }
}

TEST(CheckLevel, WarningsAreNotErrors) {
    // The two levels with zero errors do have findings, one warning for noSnapshot and four for
    // ignored. The level that can be left shows that the count is not simply zero for whatever
    // comes in.
    EXPECT_EQ(errorsIn(checkLevel(fixtures + "/levels/noSnapshot")), 0u);
    EXPECT_EQ(errorsIn(checkLevel(fixtures + "/levels/ignored")), 0u);
    EXPECT_EQ(errorsIn(checkLevel(fixtures + "/levels/canLeave")), 1u);
}

TEST(CheckLevelFolder, PacksAsTheCatalogueAndTheBrowserSeeThem) {
    const std::string dir = fixtures + "/folder/level";
    // Names that the folder itself skips come first, then the packs in order, each with its own
    // findings. The three lines of the small pack must stay last, because the check of that pack
    // alone below takes them by position.
    const std::vector<std::string> expected = {
        "DIR/old.pack: warning: the name holds a dot: the catalogue skips this pack",
        "DIR/crowded: warning: the pack has 9 levels; the browser shows 7 rows whole and cuts "
        "level8 off at the window's bottom",
        "DIR/crowded: error: the pack has 9 levels; the browser cannot show level9",
        "DIR/empty/cover.png: warning: the pack's cover is wider or taller than the 2048 pixels "
        "the game loads",
        "DIR/empty: warning: the pack has no level",
        "DIR/small/cover.png: warning: the pack's cover is missing",
        "DIR/small/draft.2: warning: the name holds a dot: the catalogue skips this level",
        "DIR/small/notes: error: not a directory, yet the catalogue lists it as a level",
    };
    EXPECT_EQ(lines(checkDirectory(dir), dir), expected);
    // Slashes at the end must not reach the findings. As lines replaces only dir, any that were
    // kept would show up behind DIR and break the match.
    EXPECT_EQ(lines(checkDirectory(dir + "//"), dir), expected);
    // A pack on its own.
    EXPECT_EQ(lines(checkDirectory(dir + "/small"), dir),
              std::vector<std::string>(expected.begin() + 5, expected.end()));
}

// Names git cannot hold well, made at test time: a line break in a name would split the
// level's line in the progress file, so the catalogue skips it and the check says so.
TEST(CheckLevelFolder, NamesWithLineBreaksAreSkipped) {
    const scratchDir dir;
    const std::string good = fixtures + "/levels/good";
    // Makes both directories at once. The copies below need this, since copy creates the last
    // directory of its target path but not the parents.
    std::filesystem::create_directories(dir.path + "/level/pack");
    std::filesystem::copy(good, dir.path + "/level/pack/one");
    std::filesystem::copy(good, dir.path + "/level/pack/one\ntwo");
    // This pack gets no cover, and yet no missing cover is expected below: a pack skipped for its
    // name is not looked into any further.
    std::filesystem::create_directory(dir.path + "/level/three\r");
    std::filesystem::copy(good, dir.path + "/level/three\r/one");
    // Without a cover this pack would add a warning of its own to the expected list.
    std::filesystem::copy(fixtures + "/folder/level/crowded/cover.png",
                          dir.path + "/level/pack/cover.png");
    // The backslashes are doubled in these literals because the finding shows a line break as a
    // backslash and a letter. A finding about such a name thus still fits on one line.
    EXPECT_EQ(lines(checkDirectory(dir.path + "/level"), dir.path),
              (std::vector<std::string>{
                  "DIR/level/three\\r: error: the name holds a line break: the catalogue skips "
                  "this pack, whose wins the progress file could not record",
                  "DIR/level/pack/one\\ntwo: error: the name holds a line break: the "
                  "catalogue skips this level, whose wins the progress file could not record"}));
}

// What a downloaded pack may hold in place of its files: the check reads none of them through,
// waits for none and never stops short with an exception.
TEST(CheckPack, FilesThatAreNoFilesAreFindings) {
    const scratchDir dir;
    namespace fs = std::filesystem;
    const std::string good = fixtures + "/levels/good";
    fs::copy(fixtures + "/folder/level/crowded/cover.png", dir.path + "/cover.png");
    // Each copy starts as a level without findings and then has one or two entries swapped, so
    // whatever is reported comes from the swap.
    for (const char* level : {"fifo", "loop", "zero", "long", "pictures"})
        fs::copy(good, dir.path + "/" + level);
    // A link's target is read from the link's own directory, so this one points at itself and can
    // never be resolved. It stands where the pack would have a level.
    fs::create_symlink("entry", dir.path + "/entry");
    // The copied file has to go first: mkfifo fails on a name that exists, and create_symlink
    // throws.
    fs::remove(dir.path + "/fifo/level.xml");
    // Opening a pipe for reading normally waits until someone writes to it, and here no one ever
    // does. A check that opened it that way would hang rather than fail.
    ASSERT_EQ(mkfifo((dir.path + "/fifo/level.xml").c_str(), 0600), 0);
    fs::remove(dir.path + "/loop/level.xml");
    fs::create_symlink("level.xml", dir.path + "/loop/level.xml");
    fs::remove(dir.path + "/zero/level.xml");
    // Reading this device never comes to an end, so a check that read the file whole would run
    // until memory gave out.
    fs::create_symlink("/dev/zero", dir.path + "/zero/level.xml");
    // Longer than file systems usually allow for a name, so looking it up fails with another error
    // than "not found". The finding therefore says that the picture cannot be opened, not that it
    // is missing.
    const std::string longName(5000, 'x');
    std::string text = fileBytes(good + "/level.xml");
    // 14 is the length of "background.png". The fixture must contain that name: if find came back
    // empty-handed, replace would throw and end the test.
    text.replace(text.find("background.png"), 14, longName);
    writeAll(dir.path + "/long/level.xml", text);
    fs::remove(dir.path + "/pictures/background.png");
    // A picture that links to itself exists as an entry but cannot be followed, and is also
    // reported as not to be opened. The pipe made below in the snapshot's place gives only a
    // warning, so this level has one finding of each severity.
    fs::create_symlink("background.png", dir.path + "/pictures/background.png");
    fs::remove(dir.path + "/pictures/snapshot.png");
    ASSERT_EQ(mkfifo((dir.path + "/pictures/snapshot.png").c_str(), 0600), 0);
    // The findings follow the names of the entries in alphabetical order. The file system promises
    // no order when a directory is listed, so the exact comparison depends on the check putting
    // them in order.
    EXPECT_EQ(
        lines(checkDirectory(dir.path), dir.path),
        (std::vector<std::string>{
            "DIR/entry: error: not a directory, yet the catalogue lists it as a level",
            "DIR/fifo/level.xml: error: the game rejects the file: error with the "
            "filename:DIR/fifo/level.xml",
            "DIR/long/level.xml: element 2 (background): error: picture \"" + longName +
                "\" cannot be opened",
            "DIR/loop/level.xml: error: the game rejects the file: error with the "
            "filename:DIR/loop/level.xml",
            "DIR/pictures/level.xml: element 2 (background): error: picture \"background.png\" "
            "cannot be opened",
            "DIR/pictures/snapshot.png: warning: the browser's picture is not a regular file",
            "DIR/zero/level.xml: error: the game rejects the file: error with the "
            "filename:DIR/zero/level.xml"}));
}

// The catalogue lists a directory holding any entry named level.xml as a level, and the loader
// refuses what is no regular file: on its own or as a pack's only level, the check names it.
TEST(CheckDirectory, AnyEntryNamedLevelXmlMakesALevel) {
    namespace fs = std::filesystem;
    struct row {
        int line;
        // Puts something that is no regular file at the path. A lambda without captures converts
        // to this pointer, and it must return nothing for ASSERT_EQ to be allowed inside. A failed
        // assertion leaves the lambda only, and the row goes on.
        void (*make)(const std::string& path);
    } rows[] = {
        {__LINE__, [](const std::string& path) { fs::create_directory(path); }},
        {__LINE__, [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {__LINE__, [](const std::string& path) { fs::create_directory_symlink(".", path); }},
        // Former bugs.
        // A dangling link or a loop of links: the pack was taken for the level folder, and its
        // only level for a pack that "has no level".
        {__LINE__, [](const std::string& path) { fs::create_symlink("absent.xml", path); }},
        {__LINE__, [](const std::string& path) { fs::create_symlink("level.xml", path); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        scratchDir dir;
        const std::string pack = dir.path + "/pack";
        // The level directory starts empty, so the entry made below is all that it holds.
        fs::create_directories(pack + "/one");
        fs::copy(fixtures + "/folder/level/crowded/cover.png", pack + "/cover.png");
        r.make(pack + "/one/level.xml");
        // The level has no snapshot either, yet no warning about it is expected: once the file is
        // rejected, nothing more is said about the level.
        const std::vector<std::string> refused = {
            "DIR/pack/one/level.xml: error: the game rejects the file: error with the "
            "filename:DIR/pack/one/level.xml"};
        EXPECT_EQ(lines(checkDirectory(pack + "/one"), dir.path), refused);
        // The same list must come from one directory further up. That holds only if the pack is
        // taken for a pack and its one level is found in it; the cover copied above keeps the pack
        // from adding a finding.
        EXPECT_EQ(lines(checkDirectory(pack), dir.path), refused);
    }
}

} // namespace
