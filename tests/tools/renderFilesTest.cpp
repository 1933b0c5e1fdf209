// The shipped levels: each is what its source makes, passes the check, is solved as the level
// table says (a generated one as hard as its source claims), and its pictures are what the tools
// draw today, so a level changed without making it again, or a file edited by hand, fails here.
#include "cellBoard.hpp"
#include "fileBytes.hpp"
#include "generator.hpp"
#include "iconArt.hpp"
#include "interfaceArt.hpp"
#include "levelCheck.hpp"
#include "levelFiles.hpp"
#include "levelSource.hpp"
#include "niveau.hpp"
#include "scratchDir.hpp"
#include "search.hpp"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string levelRoot = std::string(QUARN_SOURCE_DIR) + "/data/level";
const std::string sourceRoot = std::string(QUARN_SOURCE_DIR) + "/data/source";
const std::string templateRoot = std::string(QUARN_SOURCE_DIR) + "/data/templates";
// What the shipped set keeps to: one cell size, and a board that leaves room round its window
// on the smallest screen the game is meant for (1280 x 1024).
const int shippedCell = 64;
const int maxBoardWidth = 1200;
const int maxBoardHeight = 900;

// Entries of a directory that the catalogue would take (no dot in the name), sorted.
std::vector<std::string> entriesOf(const std::string& dir) {
    // A directory that cannot be opened gives an empty list and no error, so the tests below also
    // ask for a least number of levels or packs.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            // This also drops ".", "..", README.md and cover.png, so what is left in a pack are
            // its level directories.
            if (std::strchr(e->d_name, '.') == nullptr) {
                names.push_back(e->d_name);
            }
        }
        closedir(d);
    }
    // readdir promises no order. Sorting by bytes makes the lists comparable and puts the levels
    // of a pack in the order in which their steps must rise.
    std::sort(names.begin(), names.end());
    return names;
}

// Empty when both files decode to the same pixels; otherwise what differs.
std::string pixelDifference(const std::string& expected, const std::string& actual) {
    // On failure Cairo returns a surface in an error state and not a null pointer, so the status
    // has to be asked before the size and the pixels are used.
    surfaceHandle a(cairo_image_surface_create_from_png(expected.c_str()));
    surfaceHandle b(cairo_image_surface_create_from_png(actual.c_str()));
    if (cairo_surface_status(a.get()) != CAIRO_STATUS_SUCCESS) {
        return expected + " cannot be read";
    }
    if (cairo_surface_status(b.get()) != CAIRO_STATUS_SUCCESS) {
        return actual + " cannot be read";
    }
    const int w = cairo_image_surface_get_width(a.get());
    const int h = cairo_image_surface_get_height(a.get());
    // Has to come before the pixels: the loops take their bounds from the first picture, and a
    // smaller second one would be read past its end.
    if (w != cairo_image_surface_get_width(b.get()) ||
        h != cairo_image_surface_get_height(b.get()) ||
        cairo_image_surface_get_format(a.get()) != cairo_image_surface_get_format(b.get())) {
        return expected + " differs in size or format from a fresh drawing";
    }
    for (int y = 0; y < h; ++y) {
        // Rows are found by the stride, which may be larger than the width times 4; bytes that
        // only fill up a row are not compared.
        const unsigned char* ra =
            cairo_image_surface_get_data(a.get()) + y * cairo_image_surface_get_stride(a.get());
        const unsigned char* rb =
            cairo_image_surface_get_data(b.get()) + y * cairo_image_surface_get_stride(b.get());
        for (int x = 0; x < w; ++x) {
            // Four bytes are one pixel in Cairo's 32-bit formats. Stopping at the first difference
            // gives a place to look at instead of a flood of messages.
            if (std::memcmp(ra + 4 * x, rb + 4 * x, 4) != 0) {
                return expected + " differs from a fresh drawing at pixel (" + std::to_string(x) +
                       ", " + std::to_string(y) + ")";
            }
        }
    }
    return "";
}

// What data/level/README.md says of each level, by "pack/level".
struct tableRow {
    int steps = -1;
    int drags = -1;
    std::size_t positions = 0;
    std::string notes;
};

std::map<std::string, tableRow> levelTable() {
    std::map<std::string, tableRow> table;
    std::ifstream in(levelRoot + "/README.md");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '|')) {
            const std::size_t first = field.find_first_not_of(' ');
            cells.push_back(first == std::string::npos
                                ? ""
                                : field.substr(first, field.find_last_not_of(' ') - first + 1));
        }
        // "| pack | level | steps | drags | positions | notes |" splits into seven cells, the
        // first empty (and the last when the notes are).
        if (cells.size() < 6 || cells.size() > 7 || cells[3].empty() ||
            cells[3].find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        table[cells[1] + "/" + cells[2]] = {std::stoi(cells[3]), std::stoi(cells[4]),
                                            std::stoul(cells[5]),
                                            cells.size() == 7 ? cells[6] : ""};
    }
    return table;
}

// The level sources by "pack/level".
std::vector<std::string> levelSources() {
    std::vector<std::string> names;
    for (const std::string& pack : entriesOf(sourceRoot)) {
        if (DIR* d = opendir((sourceRoot + "/" + pack).c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // For "abc.level" this is 9 - 6 = 3, the length of "abc". For a name shorter than
                // the ending the unsigned result wraps round, so it may be used only behind the
                // length test in the next line.
                const std::size_t stem = name.size() - std::strlen(".level");
                // The length is tested first, and it must be greater: a file called just ".level"
                // has no name to give to a level.
                if (name.size() > std::strlen(".level") && name.substr(stem) == ".level") {
                    names.push_back(pack + "/" + name.substr(0, stem));
                }
            }
            closedir(d);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(renderFiles, shippedLevelsAreWhatTheirSourcesMake) {
    std::vector<std::string> shipped;
    for (const std::string& pack : entriesOf(levelRoot)) {
        for (const std::string& name : entriesOf(levelRoot + "/" + pack)) {
            shipped.push_back(pack + "/" + name);
        }
    }
    const std::vector<std::string> sources = levelSources();
    EXPECT_EQ(shipped, sources) << "a shipped level without source, or a source not made";
    for (const std::string& name : sources) {
        SCOPED_TRACE(name);
        const levelSource level = readLevelSource(sourceRoot + "/" + name + ".level");
        EXPECT_EQ(levelXml(level), fileBytes(levelRoot + "/" + name + "/level.xml"));
        // What the shipped set needs beyond the format: one cell size, a board that fits, the
        // wave at every win, a key block, and walls all round.
        EXPECT_EQ(level.cell, shippedCell);
        EXPECT_LE(level.board.width * level.cell, maxBoardWidth);
        EXPECT_LE(level.board.height * level.cell, maxBoardHeight);
        EXPECT_EQ(level.win, "cursorWave");
        EXPECT_NE(level.looks.key, 0) << "no key block";
        ASSERT_EQ(level.letters.substr(0, 1), "#");
        const std::vector<cell>& walls = level.board.pieces.front().squares;
        for (int x = 0; x < level.board.width; ++x) {
            for (int y = 0; y < level.board.height; ++y) {
                const bool edge =
                    x == 0 || y == 0 || x == level.board.width - 1 || y == level.board.height - 1;
                if (edge && std::find(walls.begin(), walls.end(), cell{x, y}) == walls.end()) {
                    ADD_FAILURE() << "cell " << cellText({x, y}) << " of the edge is not a wall";
                }
            }
        }
    }
}

// The wave is the win's: leaving never plays it, so that leaving never looks like winning. The
// blur holds the player four seconds, on one level a pack at most; nothing and the flip each
// play on a fifth of the levels at least.
TEST(renderFiles, escapeEffectsAreSharedOut) {
    const std::vector<std::string> sources = levelSources();
    std::map<std::string, std::size_t> levelsLeftWith;
    std::map<std::string, std::size_t> blurredInPack;
    for (const std::string& name : sources) {
        const std::string escape = readLevelSource(sourceRoot + "/" + name + ".level").escape;
        ++levelsLeftWith[escape];
        EXPECT_NE(escape, "cursorWave") << name << " is left with the win's wave";
        if (escape == "progressiveBlur") {
            ++blurredInPack[name.substr(0, name.find('/'))];
        }
    }
    for (const auto& [pack, blurred] : blurredInPack) {
        EXPECT_LE(blurred, 1u) << pack << " is left with the blur on " << blurred << " levels";
    }
    for (const char* effect : {"NONE", "flip3d"}) {
        SCOPED_TRACE(effect);
        EXPECT_GE(5 * levelsLeftWith[effect], sources.size())
            << "an escape effect on fewer than a fifth of the levels";
    }
}

// A captioned level teaches: every pack opens with one that names the pack's idea, and within
// a pack the captioned levels come before the others, so that a player meets each idea before
// the puzzles that use it. A first level whose key target starts under other blocks says that
// the bars on the walls show it.
TEST(renderFiles, everyPackOpensByTeaching) {
    std::size_t tutorials = 0;
    for (const std::string& pack : entriesOf(levelRoot)) {
        std::string firstPuzzle;
        for (const std::string& name : entriesOf(levelRoot + "/" + pack)) {
            SCOPED_TRACE(pack + "/" + name);
            const levelLooks looks =
                readLevelSource(sourceRoot + "/" + pack + "/" + name + ".level").looks;
            if (firstPuzzle.empty() && looks.caption.empty()) {
                firstPuzzle = name;
            }
            if (!looks.caption.empty()) {
                ++tutorials;
                EXPECT_EQ(firstPuzzle, "") << "teaches after " << firstPuzzle;
            }
            if (name == entriesOf(levelRoot + "/" + pack).front()) {
                EXPECT_NE(looks.caption, "") << "the pack opens without teaching";
                if (keyTargetStartsHidden(loadScene(levelRoot + "/" + pack + "/" + name, looks))) {
                    EXPECT_NE(looks.caption.find("bars"), std::string::npos)
                        << "the key's target starts hidden, and the caption does not say so";
                }
            }
        }
    }
    EXPECT_GE(tutorials, 14u);
}

// No cliff between packs: a pack's first level needs no more drags than the hardest level of
// the pack before it, unless it needs very few; every pack has as many levels as the browser
// shows rows. The figures are the level table's, which the search holds.
TEST(renderFiles, packsOpenNoHarderThanThePackBeforeEnds) {
    const int gentleOpening = 5; // drags
    const std::size_t levelsInPack = 7;
    const std::map<std::string, tableRow> table = levelTable();
    std::string packBefore;
    int hardestBefore = 0;
    for (const std::string& pack : entriesOf(levelRoot)) {
        SCOPED_TRACE(pack);
        const std::vector<std::string> levels = entriesOf(levelRoot + "/" + pack);
        ASSERT_EQ(levels.size(), levelsInPack);
        int hardest = 0;
        for (const std::string& name : levels) {
            const auto row = table.find(pack + "/" + name);
            ASSERT_NE(row, table.end()) << name << " is not in the level table";
            hardest = std::max(hardest, row->second.drags);
        }
        const int opening = table.at(pack + "/" + levels.front()).drags;
        if (!packBefore.empty() && opening > gentleOpening) {
            EXPECT_LE(opening, hardestBefore) << "opens at " << opening << " drags after "
                                              << packBefore << " ends at " << hardestBefore;
        }
        packBefore = pack;
        hardestBefore = hardest;
    }
    EXPECT_EQ(entriesOf(levelRoot).size(), 12u);
}

// Stricter than the check itself: a warning fails here just as an error does, because every
// finding is turned into a failure.
TEST(renderFiles, shippedLevelsPassTheCheck) {
    for (const finding& f : checkDirectory(levelRoot)) {
        ADD_FAILURE() << describe(f);
    }
}

TEST(renderFiles, levelTableListsTheShippedLevels) {
    const std::map<std::string, tableRow> table = levelTable();
    std::size_t levels = 0;
    for (const std::string& pack : entriesOf(levelRoot)) {
        for (const std::string& name : entriesOf(levelRoot + "/" + pack)) {
            EXPECT_EQ(table.count(pack + "/" + name), 1u) << pack << "/" << name;
            ++levels;
        }
    }
    EXPECT_EQ(table.size(), levels) << "the table names levels that are not shipped";
    EXPECT_GE(levels, 84u);
}

// The launcher's table of renamed levels: every old path leads through the table to a shipped
// level and is never used again, so that a progress file rewritten once names no old path and
// is left alone from then on.
TEST(renderFiles, renamedLevelsLeadToShippedLevels) {
    std::set<std::string> shipped;
    for (const std::string& pack : entriesOf(levelRoot)) {
        for (const std::string& name : entriesOf(levelRoot + "/" + pack)) {
            shipped.insert("level/" + pack + "/" + name);
        }
    }
    std::map<std::string, std::string> renamed;
    std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/packaging/renamedLevels.tsv");
    ASSERT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0)
            continue;
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        ASSERT_EQ(line.find('\t', tab + 1), std::string::npos) << line;
        EXPECT_TRUE(renamed.emplace(line.substr(0, tab), line.substr(tab + 1)).second)
            << "renamed twice: " << line;
    }
    EXPECT_FALSE(renamed.empty());
    for (const auto& [old, now] : renamed) {
        SCOPED_TRACE(old);
        EXPECT_EQ(shipped.count(old), 0u) << "an old path names a shipped level again";
        // A level renamed again is followed to its newest path, as the launcher does.
        std::string newest = now;
        for (std::size_t step = 0; step < renamed.size() && renamed.count(newest); ++step)
            newest = renamed.at(newest);
        EXPECT_EQ(shipped.count(newest), 1u) << "leads to no shipped level";
    }
}

// The template a generated source names in its first line, "; NAME-K, from TEMPLATE.level: ...";
// empty when it names none.
std::string templateNamedIn(const std::string& sourcePath) {
    std::ifstream in(sourcePath);
    std::string line;
    std::getline(in, line);
    const std::size_t from = line.find(", from ");
    const std::size_t end = line.find(".level: ");
    if (line.rfind("; ", 0) != 0 || from == std::string::npos || end == std::string::npos ||
        end < from)
        return "";
    return line.substr(from + 7, end + 6 - from - 7);
}

// What a generated level claims, "N steps" or "N drags", holds against the search's figures,
// the level table and, for a template quick to generate from, the generator run again.
void expectClaimHolds(const std::string& sourcePath, const std::string& claim,
                      const std::string& tableNote, int steps, int drags) {
    EXPECT_EQ(tableNote, claim.empty() ? "" : "the hardest position of its blocks: " + claim);
    if (claim.empty())
        return;
    std::istringstream words(claim);
    int figure = -1;
    std::string unit;
    words >> figure >> unit;
    ASSERT_TRUE(unit == "steps" || unit == "drags") << claim;
    const bool bySteps = unit == "steps";
    EXPECT_EQ(figure, bySteps ? steps : drags) << "the search's figure";
    const std::string name = templateNamedIn(sourcePath);
    ASSERT_NE(name, "") << "the source's first line does not name its template";
    const cellBoard board = readLevelSource(templateRoot + "/" + name).board;
    // A board of at most 20 floor cells generates in seconds; larger ones take up to minutes.
    const std::size_t floor =
        static_cast<std::size_t>(board.width * board.height) - board.pieces.front().squares.size();
    if (floor > 20)
        return;
    ASSERT_EQ(generateProblem(board), "");
    generateOptions options;
    options.metric = bySteps ? stepMetric::steps : stepMetric::drags;
    options.count = 1;
    options.probes = {readLevelSource(sourcePath).board};
    const generateResult result = generate(board, options);
    ASSERT_EQ(result.end, generateEnd::done);
    EXPECT_EQ(bySteps ? result.hardestSteps : result.hardestDrags, figure) << name;
    ASSERT_EQ(result.probes.size(), 1u);
    EXPECT_EQ(bySteps ? result.probes[0].steps : result.probes[0].drags, figure)
        << "the level is not so hard a placement of " << name << "'s blocks";
}

// One test per pack, so that the searches of several packs run side by side.
class shippedPack : public testing::TestWithParam<std::string> {};

TEST_P(shippedPack, levelsAreSolvedAsTheTableSaysAndRiseInSteps) {
    const std::map<std::string, tableRow> table = levelTable();
    int previousSteps = 0;
    for (const std::string& name : entriesOf(levelRoot + "/" + GetParam())) {
        const std::string dir = levelRoot + "/" + GetParam() + "/" + name;
        SCOPED_TRACE(dir);
        niveau level;
        level.load(dir);
        cellBoard board;
        std::string problem;
        ASSERT_TRUE(readCells(level, board, problem)) << problem;
        ASSERT_EQ(searchProblem(board), "");
        const auto row = table.find(GetParam() + "/" + name);
        ASSERT_NE(row, table.end()) << "not in " << levelRoot << "/README.md";

        const searchResult steps = search(board, searchOptions());
        ASSERT_EQ(steps.end, searchEnd::solved);
        EXPECT_EQ(steps.length, row->second.steps);
        EXPECT_EQ(steps.positions, row->second.positions);
        EXPECT_GT(steps.length, previousSteps) << "the pack's levels rise in steps";
        previousSteps = steps.length;

        searchOptions byDrags;
        byDrags.metric = stepMetric::drags;
        const searchResult drags = search(board, byDrags);
        ASSERT_EQ(drags.end, searchEnd::solved);
        EXPECT_EQ(drags.length, row->second.drags);

        const std::string source = sourceRoot + "/" + GetParam() + "/" + name + ".level";
        expectClaimHolds(source, readLevelSource(source).hardest, row->second.notes, steps.length,
                         drags.length);
    }
}

// The packs are listed when the tests are registered, before any of them runs, so a new pack gets
// its test without a change here.
INSTANTIATE_TEST_SUITE_P(renderFiles, shippedPack, testing::ValuesIn(entriesOf(levelRoot)),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name. Two packs must not differ only in other characters: "a-b" and
                             // "a_b" would both give "a_b", and duplicate names are refused.
                             std::string name;
                             for (char c : info.param) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can have, hence the cast.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(renderFiles, everyLevelsPicturesMatchItsLevel) {
    int levels = 0;
    for (const std::string& packName : entriesOf(levelRoot)) {
        const std::string pack = levelRoot + "/" + packName;
        for (const std::string& name : entriesOf(pack)) {
            const std::string dir = pack + "/" + name;
            SCOPED_TRACE(dir);
            scratchDir fresh;
            const levelLooks looks =
                readLevelSource(sourceRoot + "/" + packName + "/" + name + ".level").looks;
            ASSERT_NO_THROW(writeLevelPictures(loadScene(dir, looks), fresh.path));
            for (const char* picture : {"background.png", "foreground.png", "snapshot.png"}) {
                EXPECT_EQ(pixelDifference(dir + "/" + picture, fresh.path + "/" + picture), "");
            }
            ++levels;
        }
    }
    EXPECT_GE(levels, 84);
}

TEST(renderFiles, everyCoverMatchesItsFirstLevel) {
    const std::vector<std::string> packs = entriesOf(levelRoot);
    EXPECT_GE(packs.size(), 12u);
    for (const std::string& name : packs) {
        const std::string pack = levelRoot + "/" + name;
        SCOPED_TRACE(pack);
        scratchDir fresh;
        const std::string first = firstLevelOf(pack);
        const levelLooks looks =
            readLevelSource(sourceRoot + first.substr(levelRoot.size()) + ".level").looks;
        ASSERT_NO_THROW(writeCover(loadScene(first, looks), fresh.path));
        EXPECT_EQ(pixelDifference(pack + "/cover.png", fresh.path + "/cover.png"), "");
    }
}

TEST(renderFiles, interfacePicturesMatchWhatQuarnArtDraws) {
    // Cairo keeps the fonts of its text calls for the whole process; letting them go at the end
    // keeps the leak checker of the sanitizer build to our own allocations.
    struct fontCaches {
        // Locals go in reverse order, and this one is declared first, so its destructor runs after
        // everything else in the test is gone. Cairo's static data may be reset only when none of
        // its objects are in use any more.
        ~fontCaches() {
            // Cairo before Fontconfig, because Cairo's font caches hold on to Fontconfig's data.
            cairo_debug_reset_static_data();
            FcFini();
        }
    } releasedAtTheEnd;
    const std::string img = std::string(QUARN_SOURCE_DIR) + "/data/img/";
    scratchDir fresh;
    // The three names must be the ones in the list below, which are also the names of the shipped
    // files.
    splashPicture().savePng(fresh.path + "/accueil.png");
    cornerPicture().savePng(fresh.path + "/imgLeftCorner.png");
    solvedMarkPicture().savePng(fresh.path + "/imgTerminated.png");
    for (const char* picture : {"accueil.png", "imgLeftCorner.png", "imgTerminated.png"}) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(pixelDifference(img + picture, fresh.path + "/" + picture), "");
    }
}

TEST(renderFiles, iconsAreWhatQuarnArtDraws) {
    const std::string icons = std::string(QUARN_SOURCE_DIR) + "/packaging/icons/hicolor/";
    scratchDir fresh;
    ASSERT_NO_THROW(writeIcons(fresh.path));
    for (int size : iconSizes) {
        const std::string png =
            std::to_string(size) + "x" + std::to_string(size) + "/apps/quarn.png";
        EXPECT_EQ(pixelDifference(icons + png, fresh.path + "/" + png), "");
    }
    // Cairo names the SVG's group after how many surfaces the process made before it.
    auto svg = [](const std::string& path) {
        std::string text = fileBytes(path);
        const std::size_t id = text.find("id=\"surface");
        if (id != std::string::npos)
            text.erase(id, text.find('"', id + 4) - id);
        return text;
    };
    const std::string scalable = "scalable/apps/quarn.svg";
    EXPECT_EQ(svg(icons + scalable), svg(fresh.path + "/" + scalable));
    EXPECT_NE(svg(icons + scalable).find("<path"), std::string::npos);
}

TEST(renderFiles, firstLevelIsTheFirstInByteOrder) {
    const scratchDir pack;
    const std::vector<std::string> names = {"b", "B", "a.old", "10", "2"};
    for (const std::string& n : names) {
        ASSERT_EQ(mkdir((pack / n).c_str(), 0755), 0);
    }
    EXPECT_EQ(firstLevelOf(pack.path + "/"), pack / "10");
    for (const std::string& n : names) {
        rmdir((pack / n).c_str());
    }
    EXPECT_THROW(firstLevelOf(pack.path), std::runtime_error);
}

} // namespace
