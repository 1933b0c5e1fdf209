// The level check: a level read by the game's loader, which tells what it passes over and what it
// refuses, then the loaded level and its pictures.
#include "levelCheck.hpp"

#include "cellBoard.hpp"
#include "explorer.hpp"
#include "fileList.hpp"
#include "globalDef.hpp"
#include "niveau.hpp"
#include "pictureFile.hpp"
#include "xml.hpp"

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

class findings {
public:
    findings(std::vector<finding>& out, std::string file) : out(out), file(std::move(file)) {}

    void error(int element, const std::string& part, const std::string& message) {
        out.push_back({severity::error, file, element, part, message});
    }
    void warning(int element, const std::string& part, const std::string& message) {
        out.push_back({severity::warning, file, element, part, message});
    }

private:
    std::vector<finding>& out;
    std::string file;
};

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string attribute(const xml::property& p) {
    return p.name + "=" + quoted(p.value);
}

std::string number(long long n) {
    return std::to_string(n);
}

std::string blockPart(std::size_t b) {
    return "block " + number(b + 1);
}
std::string squarePart(std::size_t b, std::size_t s) {
    return blockPart(b) + ", carre " + number(s + 1);
}
std::string targetPart(std::size_t b, std::size_t s, std::size_t t) {
    return squarePart(b, s) + ", possibleEndPosition " + number(t + 1);
}

struct squareElements {
    int element;
    std::vector<int> targets;
};
struct blockElements {
    int element;
    std::vector<squareElements> squares;
};
struct picture {
    int element;
    std::string src;
};

// A place as a finding names it: its block, square and target, or the element it is in.
std::string partOf(const levelPlace& at) {
    if (at.target >= 0)
        return targetPart(at.block, at.square, at.target);
    if (at.square >= 0)
        return squarePart(at.block, at.square);
    if (at.block >= 0)
        return blockPart(at.block);
    return std::string(at.owner);
}

// Where each block, square and target of a level is written, and the pictures it names.
struct levelOutline {
    std::vector<blockElements> blocks;
    std::vector<picture> backgrounds;
    std::vector<picture> foregrounds;
};

struct refusal {
    const char* rule; // the loader's message
    finding found;
};

// What the loader tells while it reads a level: what it passes over, reported at once, in file
// order; what it refuses, kept for the end; and the outline of the file.
class loadReport : public levelObserver {
public:
    loadReport(findings& report, std::string file) : report(report), file(std::move(file)) {}

    void element(const levelPlace& at, const xml::item& e) override {
        if (at.target >= 0)
            outline.blocks[at.block].squares[at.square].targets.push_back(at.element);
        else if (at.square >= 0)
            outline.blocks[at.block].squares.push_back({at.element, {}});
        else if (at.block >= 0)
            outline.blocks.push_back({at.element, {}});
        else if (e.name == "plateau" && !outline.blocks.empty())
            report.error(at.element, "plateau",
                         "plateau after a block: the squares read before it keep the cell size "
                         "in force then");
    }

    void picture(const levelPlace& at, const std::string& src) override {
        (at.owner == "background" ? outline.backgrounds : outline.foregrounds)
            .push_back({at.element, src});
    }

    void ignoredElement(const levelPlace& at, const xml::item& e) override {
        if (at.owner.empty())
            report.warning(at.element, "",
                           "the game reads no " + quoted(e.name) + " element: ignored");
        else
            report.warning(at.element, partOf(at),
                           "the game reads no " + quoted(e.name) + " here: ignored");
    }

    void ignoredAttribute(const levelPlace& at, const xml::property& p) override {
        report.warning(at.element, partOf(at), "the game reads no " + p.name + " here: ignored");
    }

    void unknownWord(const levelPlace& at, const xml::property& p) override {
        if (at.block >= 0)
            report.warning(at.element, partOf(at),
                           attribute(p) + " is no word the game knows: the block keeps the " +
                               p.name + " read before");
        else
            report.warning(at.element, partOf(at),
                           quoted(p.value) + " is no " + partOf(at) + " the game knows: ignored");
    }

    void refused(const levelPlace& at, const char* rule, const std::string& why) override {
        refusals.push_back({rule, {severity::error, file, at.element, partOf(at), why}});
    }

    levelOutline outline;
    std::vector<refusal> refusals;

private:
    findings& report;
    std::string file;
};

// Why the game loads no picture from a file, of at most `maxSide` pixels either way.
std::string unloadable(fileStatus status, long long maxSide) {
    switch (status) {
    case fileStatus::read:
        break;
    case fileStatus::missing:
        return "is missing";
    case fileStatus::unopenable:
        return "cannot be opened";
    case fileStatus::notRegular:
        return "is not a regular file";
    case fileStatus::tooLarge:
        return "holds more than the " + number(maxPictureBytes >> 20) + " MB the game reads";
    case fileStatus::unreadable:
        return "cannot be read";
    case fileStatus::notPicture:
        return "is not a PNG, JPEG, GIF, BMP or TGA picture, the only formats the game reads";
    case fileStatus::tooManyPixels:
        return "is wider or taller than the " + number(maxSide) + " pixels the game loads";
    case fileStatus::damaged:
        return "cannot be read as a picture";
    case fileStatus::outOfMemory:
        return "is too large to load with the memory at hand";
    }
    return "";
}

// Missing, unreadable (at most `maxSide` pixels either way) or of another size than `width` x
// `height`.
void checkPicture(findings& report, const std::string& path, int element, const std::string& part,
                  const std::string& name, unsigned width, unsigned height, bool exact,
                  severity problem, long long maxSide) {
    auto add = [&](const std::string& message) {
        if (problem == severity::error)
            report.error(element, part, message);
        else
            report.warning(element, part, message);
    };
    sf::Image image;
    const fileStatus loaded = loadPicture(path, image, maxSide);
    if (loaded != fileStatus::read) {
        add(name + " " + unloadable(loaded, maxSide));
        return;
    }
    const sf::Vector2u size = image.getSize();
    const std::string measured = number(size.x) + "x" + number(size.y);
    const std::string wanted = number(width) + "x" + number(height);
    if (exact && (size.x != width || size.y != height))
        add(name + " is " + measured + " pixels; the board is " + wanted);
    if (!exact && (size.x > width || size.y > height))
        add(name + " is " + measured + " pixels, more than the " + wanted +
            " the browser has room for");
}

// A square's place as the findings name it: its cell, or its pixel when it is not on one.
std::string squarePlace(const niveau& lvl, const carre& c) {
    const bool onCell = c.x % lvl.sizex == 0 && c.y % lvl.sizey == 0;
    return onCell ? "on cell " + cellText({c.x / lvl.sizex, c.y / lvl.sizey})
                  : "at pixel " + cellText({c.x, c.y});
}

// Squares by the buckets of `side` x `side` pixels that they cover, so that the squares one
// overlaps are found among its neighbours instead of among all.
class squareGrid {
public:
    explicit squareGrid(long long side) : side(side) {}

    void add(const carre& c, std::size_t square) {
        forEachBucket(c, [&](unsigned long long key) { buckets[key].push_back(square); });
    }
    // Calls `visit` with each bucket that `c` covers and that holds squares, in the order added.
    template <class visit> void forEachFilled(const carre& c, visit&& f) const {
        forEachBucket(c, [&](unsigned long long key) {
            const auto found = buckets.find(key);
            if (found != buckets.end())
                f(found->second);
        });
    }
    void clear() { buckets.clear(); }

    // The pixels of the buckets covering every square once or a few times: the smallest side,
    // from one pixel up by powers of two, for which the squares cover at most four buckets each
    // on average. Each square then shares its buckets with few others.
    static long long sideFor(const std::vector<const carre*>& squares) {
        long long side = 1;
        for (;; side *= 2) {
            unsigned long long covered = 0;
            for (const carre* c : squares)
                covered += span(c->x, c->width, side) * span(c->y, c->height, side);
            if (covered <= 4 * squares.size() || side > maxBoardSide)
                return side;
        }
    }

private:
    static long long bucketOf(long long pixel, long long side) {
        return pixel >= 0 ? pixel / side : -((-pixel + side - 1) / side);
    }
    static unsigned long long span(long long from, long long length, long long side) {
        return static_cast<unsigned long long>(bucketOf(from + length - 1, side) -
                                               bucketOf(from, side) + 1);
    }
    template <class visit> void forEachBucket(const carre& c, visit&& f) const {
        const long long left = bucketOf(c.x, side), right = bucketOf(c.x + c.width - 1LL, side);
        const long long top = bucketOf(c.y, side), bottom = bucketOf(c.y + c.height - 1LL, side);
        for (long long bx = left; bx <= right; ++bx)
            for (long long by = top; by <= bottom; ++by)
                f(static_cast<unsigned long long>(bx) << 32 ^ static_cast<std::uint32_t>(by));
    }

    long long side;
    std::unordered_map<unsigned long long, std::vector<std::size_t>> buckets;
};

// What overlaps at the start: for each square, the first earlier square of its block that it
// overlaps (-1: none); for each block, in order, the earlier blocks it overlaps and collides with
// (fixed with fixed is no matter: neither ever moves).
struct startOverlaps {
    std::vector<std::vector<long long>> firstOfBlock; // by block, then square
    std::vector<std::vector<std::size_t>> earlierBlocks;
};

bool overlap(const carre& a, const carre& b) {
    return rectanglesOverlap(a.x, a.y, a.width, a.height, b.x, b.y, b.width, b.height);
}

startOverlaps findOverlaps(const niveau& lvl) {
    std::vector<const carre*> squares;
    std::vector<std::size_t> blockOf, squareOf;
    std::vector<int> solidities; // by block
    for (const block& bl : lvl.blocks) {
        std::size_t s = 0;
        for (const carre& c : bl.carres) {
            squares.push_back(&c);
            blockOf.push_back(solidities.size());
            squareOf.push_back(s++);
        }
        solidities.push_back(bl.solidity);
    }
    const long long side = squareGrid::sideFor(squares);
    // The squares of earlier movable and fixed blocks, and those of the block at hand.
    squareGrid movables(side), fixeds(side), own(side);
    std::vector<std::size_t> triedBy(squares.size(), squares.size());
    startOverlaps found;
    std::size_t i = 0;
    for (const block& bl : lvl.blocks) {
        const std::size_t first = i;
        std::vector<long long>& firstOfBlock = found.firstOfBlock.emplace_back();
        std::vector<std::size_t>& earlier = found.earlierBlocks.emplace_back();
        own.clear();
        for (; i < first + bl.carres.size(); ++i) {
            const carre& c = *squares[i];
            long long ownFirst = -1;
            own.forEachFilled(c, [&](const std::vector<std::size_t>& bucket) {
                for (std::size_t j : bucket)
                    if (overlap(*squares[j], c)) {
                        const auto k = static_cast<long long>(squareOf[j]);
                        ownFirst = ownFirst < 0 ? k : std::min(ownFirst, k);
                        break;
                    }
            });
            firstOfBlock.push_back(ownFirst);
            auto tryEarlier = [&](const std::vector<std::size_t>& bucket) {
                for (std::size_t j : bucket)
                    if (triedBy[j] != i) {
                        triedBy[j] = i;
                        if (!passThrough(solidities[blockOf[j]], bl.solidity) &&
                            overlap(*squares[j], c))
                            earlier.push_back(blockOf[j]);
                    }
            };
            movables.forEachFilled(c, tryEarlier);
            if (bl.movable)
                fixeds.forEachFilled(c, tryEarlier);
            own.add(c, i);
        }
        std::sort(earlier.begin(), earlier.end());
        earlier.erase(std::unique(earlier.begin(), earlier.end()), earlier.end());
        for (std::size_t j = first; j < i; ++j)
            (bl.movable ? movables : fixeds).add(*squares[j], j);
    }
    return found;
}

// The findings of block `b`'s squares and their targets. True when all of its squares stand on
// the board.
bool checkSquares(niveau& lvl, block& bl, std::size_t b, const blockElements& where,
                  const std::vector<long long>& firstOverlapped, findings& report) {
    const long long boardWidth = static_cast<long long>(lvl.casex) * lvl.sizex;
    const long long boardHeight = static_cast<long long>(lvl.casey) * lvl.sizey;
    bool inside = true;
    std::size_t s = 0;
    for (auto square = bl.carres.begin(); square != bl.carres.end(); ++square, ++s) {
        carre& c = *square;
        const int element = where.squares[s].element;
        const std::string place = "square " + squarePlace(lvl, c);
        if (c.x < 0 || c.y < 0 || c.x + c.width > boardWidth || c.y + c.height > boardHeight) {
            inside = false;
            report.error(element, squarePart(b, s),
                         place + " is off the " + number(lvl.casex) + "x" + number(lvl.casey) +
                             " board");
        }
        if (c.x % lvl.sizex != 0 || c.y % lvl.sizey != 0)
            report.warning(element, squarePart(b, s),
                           place + " is not on a cell: it snaps at the first release, and the "
                                   "search cannot take the level");
        if (firstOverlapped[s] >= 0)
            report.error(element, squarePart(b, s),
                         place + " overlaps carre " + number(firstOverlapped[s] + 1) +
                             " of the same block");
        std::size_t t = 0;
        for (const position& p : c.possibleEndPositions) {
            if (p.x < 0 || p.y < 0 || p.x >= lvl.casex || p.y >= lvl.casey)
                report.error(where.squares[s].targets[t], targetPart(b, s, t),
                             "target cell " + cellText({p.x, p.y}) + " is off the board");
            ++t;
        }
    }
    return inside;
}

// The earlier blocks that block `b` overlaps at the start and collides with.
void checkOverlaps(std::size_t b, const blockElements& where,
                   const std::vector<std::size_t>& earlierBlocks, findings& report) {
    for (std::size_t a : earlierBlocks)
        report.error(where.element, blockPart(b),
                     "overlaps block " + number(a + 1) + " at the start, and the two collide");
}

// Movable blocks, all on the board, that the fixed blocks do not shut in.
void checkLeaving(const niveau& lvl, const std::vector<bool>& onTheBoard,
                  const levelOutline& outline, findings& report) {
    if (static_cast<long long>(lvl.casex) * lvl.casey > mostCells) {
        report.warning(0, "", "the board has too many cells to test whether blocks can leave it");
        return;
    }
    cellBoard cells;
    std::string problem;
    if (!readCells(lvl, cells, problem))
        return;
    std::vector<bool> asked(cells.pieces.size());
    for (std::size_t i = 0; i < cells.pieces.size(); ++i)
        asked[i] = cells.pieces[i].movable && onTheBoard[i];
    const std::vector<bool> leaving = piecesLeavingBoard(cells, asked);
    for (std::size_t i = 0; i < cells.pieces.size(); ++i)
        if (leaving[i])
            report.error(outline.blocks[i].element, blockPart(i),
                         "can leave the board: the fixed blocks do not shut it in");
}

// The checks of the loaded level, its elements found in the outline the loader told.
void checkBoard(niveau& lvl, const levelOutline& outline, findings& report) {
    std::vector<bool> onTheBoard;
    bool anyMovable = false;
    const startOverlaps overlaps = findOverlaps(lvl);
    std::size_t b = 0;
    for (block& bl : lvl.blocks) {
        anyMovable = anyMovable || (bl.movable && !bl.carres.empty());
        onTheBoard.push_back(
            checkSquares(lvl, bl, b, outline.blocks[b], overlaps.firstOfBlock[b], report));
        checkOverlaps(b, outline.blocks[b], overlaps.earlierBlocks[b], report);
        ++b;
    }
    if (!anyMovable) {
        report.error(0, "", "no block can be moved: the level can only be left");
        return;
    }
    checkLeaving(lvl, onTheBoard, outline, report);
    for (block& bl : lvl.blocks)
        bl.align(lvl.sizex, lvl.sizey);
    if (lvl.isGood())
        report.error(0, "", "the level is solved before any move: the first release wins");
}

// The file system's answers for paths a pack may make anything of, a loop of links or a name
// too long included: such a path is no directory and holds no level file.
bool isDirectory(const fs::path& path) {
    std::error_code unknown;
    return fs::is_directory(path, unknown);
}

// Whatever the entry named level.xml is (a link to nowhere, a loop of links, a directory, a
// FIFO), the catalogue lists its directory as a level, which the loader then refuses.
bool holdsLevelFile(const fs::path& dir) {
    std::error_code unknown;
    const fs::file_status entry = fs::symlink_status(dir / "level.xml", unknown);
    return !unknown && fs::exists(entry);
}

// The names of a directory's entries; a failure at any point of the listing goes to `failure`.
std::vector<std::string> entryNames(const fs::path& dir, std::error_code& failure) {
    std::vector<std::string> names;
    for (fs::directory_iterator entry(dir, failure), end; !failure && entry != end;
         entry.increment(failure))
        names.push_back(entry->path().filename().string());
    return names;
}

std::string baseName(const std::string& dir) {
    std::error_code unknown;
    fs::path p = fs::absolute(dir, unknown).lexically_normal();
    if (!p.has_filename())
        p = p.parent_path();
    return p.filename().string();
}

// A name as one line of the report: line breaks written as \n and \r.
std::string shownName(const std::string& name) {
    std::string shown;
    for (char c : name)
        shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return shown;
}

// The catalogue's entries of a directory, in its order; the directories it skips for their
// names are told of.
std::vector<std::string> catalogueEntries(const std::string& dir, std::vector<finding>& out,
                                          const char* what) {
    std::error_code failure;
    std::vector<std::string> names = entryNames(dir, failure);
    if (failure)
        out.push_back({severity::error, dir, 0, "", "cannot be listed: " + failure.message()});
    std::sort(names.begin(), names.end());
    std::vector<std::string> taken;
    for (const std::string& name : names) {
        if (isGoodDirectory(name) && isRecordableName(name)) {
            taken.push_back(name);
            continue;
        }
        // The directories among the entries skipped are told of.
        const std::string path = dir + "/" + name;
        if (!isDirectory(path))
            continue;
        if (!isGoodDirectory(name))
            out.push_back({severity::warning, shownName(path), 0, "",
                           std::string("the name holds a dot: the catalogue skips this ") + what});
        else
            out.push_back({severity::error, shownName(path), 0, "",
                           std::string("the name holds a line break: the catalogue skips this ") +
                               what + ", whose wins the progress file could not record"});
    }
    return taken;
}

void checkEntries(const std::string& dir, const std::vector<std::string>& names, const char* what,
                  std::vector<finding> (*check)(const std::string&), std::vector<finding>& out) {
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        if (!isDirectory(path)) {
            out.push_back(
                {severity::error, path, 0, "",
                 std::string("not a directory, yet the catalogue lists it as a ") + what});
            continue;
        }
        const std::vector<finding> found = check(path);
        out.insert(out.end(), found.begin(), found.end());
    }
}

} // namespace

std::string describe(const finding& f) {
    std::string line = f.file + ": ";
    if (f.element > 0)
        line += "element " + number(f.element) + (f.part.empty() ? "" : " (" + f.part + ")") + ": ";
    else if (!f.part.empty())
        line += f.part + ": ";
    return line + (f.level == severity::error ? "error: " : "warning: ") + f.message;
}

std::vector<finding> checkLevel(const std::string& dir) {
    std::vector<finding> out;
    const quietSfmlErrors quiet;
    if (!isGoodDirectory(baseName(dir)))
        out.push_back({severity::warning, dir, 0, "",
                       "the name holds a dot: the catalogue skips this level"});
    const std::string file = dir + "/level.xml";
    findings report(out, file);
    niveau lvl;
    loadReport load(report, file);
    const std::optional<levelRefusal> refused = loadLevel(lvl, dir, &load);
    if (refused && refused->unreadable) {
        report.error(0, "", "the game rejects the file: " + refused->message);
        return out;
    }
    if (refused) {
        // The board sizes first, then the numbers, each in the order the loader found them.
        std::stable_partition(load.refusals.begin(), load.refusals.end(), [](const refusal& r) {
            return std::string_view(r.rule) == invalidBoardSize;
        });
        bool explained = false;
        for (refusal& r : load.refusals) {
            if (r.rule == refused->message) {
                r.found.message += " (the game rejects the level: " + quoted(r.rule) + ")";
                explained = true;
            }
            out.push_back(r.found);
        }
        if (!explained)
            report.error(0, "", "the game rejects the level: " + refused->message);
        return out;
    }
    const levelOutline& outline = load.outline;

    const unsigned width = static_cast<unsigned>(lvl.casex * lvl.sizex);
    const unsigned height = static_cast<unsigned>(lvl.casey * lvl.sizey);
    for (const auto& [pictures, kind, missing] :
         {std::tuple(&outline.backgrounds, "background", "the board is drawn on black"),
          std::tuple(&outline.foregrounds, "foreground", "the squares are plain white")}) {
        if (pictures->empty())
            report.warning(0, "", std::string("no ") + kind + " picture: " + missing);
        for (const picture& p : *pictures)
            checkPicture(report, dir + "/" + p.src, p.element, kind, "picture " + quoted(p.src),
                         width, height, true, severity::error, maxBoardSide);
    }
    findings snapshot(out, dir + "/snapshot.png");
    checkPicture(snapshot, dir + "/snapshot.png", 0, "", "the browser's picture", snapshotWidth,
                 snapshotHeight, false, severity::warning, maxBrowserPictureSide);
    checkBoard(lvl, outline, report);
    return out;
}

std::vector<finding> checkPack(const std::string& dir) {
    std::vector<finding> out;
    const quietSfmlErrors quiet;
    if (!isGoodDirectory(baseName(dir)))
        out.push_back(
            {severity::warning, dir, 0, "", "the name holds a dot: the catalogue skips this pack"});
    findings cover(out, dir + "/cover.png");
    checkPicture(cover, dir + "/cover.png", 0, "", "the pack's cover", coverSize, coverSize, true,
                 severity::warning, maxBrowserPictureSide);
    const std::vector<std::string> levels = catalogueEntries(dir, out, "level");
    if (levels.empty())
        out.push_back({severity::warning, dir, 0, "", "the pack has no level"});
    const std::size_t whole = browserWholeRows, reachable = browserReachableRows;
    if (levels.size() > whole)
        out.push_back({severity::warning, dir, 0, "",
                       "the pack has " + number(levels.size()) + " levels; the browser shows " +
                           number(whole) + " rows whole and cuts " + levels[whole] +
                           " off at the window's bottom"});
    if (levels.size() > reachable) {
        std::string hidden;
        for (std::size_t i = reachable; i < levels.size(); ++i)
            hidden += (i > reachable ? ", " : "") + levels[i];
        out.push_back({severity::error, dir, 0, "",
                       "the pack has " + number(levels.size()) +
                           " levels; the browser cannot show " + hidden});
    }
    checkEntries(dir, levels, "level", checkLevel, out);
    return out;
}

std::vector<finding> checkLevelFolder(const std::string& dir) {
    std::vector<finding> out;
    const std::vector<std::string> packs = catalogueEntries(dir, out, "pack");
    if (packs.empty())
        out.push_back({severity::error, dir, 0, "", "holds no pack"});
    checkEntries(dir, packs, "pack", checkPack, out);
    return out;
}

std::vector<finding> checkDirectory(const std::string& given) {
    // Paths are written as the catalogue writes them, without a trailing slash.
    std::string dir = given;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const fs::path path(dir);
    if (holdsLevelFile(path))
        return checkLevel(dir);
    if (baseName(dir) == "level")
        return checkLevelFolder(dir);
    bool anyDirectory = false;
    bool anyLevel = false;
    std::error_code failure;
    for (const std::string& name : entryNames(path, failure))
        if (isDirectory(path / name)) {
            anyDirectory = true;
            anyLevel = anyLevel || holdsLevelFile(path / name);
        }
    if (!anyDirectory)
        return checkLevel(dir);
    return anyLevel ? checkPack(dir) : checkLevelFolder(dir);
}
