// The level check: the level file walked element by element, the loaded level and its pictures.
#include "levelCheck.hpp"

#include "cellBoard.hpp"
#include "fileList.hpp"
#include "globalDef.hpp"
#include "niveau.hpp"
#include "xml.hpp"

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// The loader refuses squares and targets farther than this many pixels off the board.
const long long farthest = 1000000;
// Levels past this many in the sorted list of a pack are named in an error by checkPack, since the
// browser does not show them.
const std::size_t browserRows = 8;
// This text and the next are compared whole with what the loader throws. When they match,
// checkLevel adds the game's message to the finding that has an element number; with any other
// wording the rejection is told of separately, without a place.
const char* const invalidBoardSize = "error invalid board size";
const char* const numberOutOfRange = "error number out of range";

// Adds findings for one file to a list owned by the caller. Several of these may write to the same
// list, each under its own file name, and the list must outlive them.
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

// Truncation comes before the comparison, so 2147483647.9 passes as 2147483647 while 2147483648
// fails. NaN and the infinities fail too. Callers test this before they convert, because
// converting a double that the integer type cannot hold is undefined.
bool fitsInt(double v) {
    return std::isfinite(v) && std::trunc(v) >= std::numeric_limits<int>::min() &&
           std::trunc(v) <= std::numeric_limits<int>::max();
}

// Counts the element itself and its descendants at any depth, so an element without children gives
// 1. Callers that have already numbered the element add one less than this.
int elementsIn(const xml::item& e) {
    int n = 1;
    for (const xml::item& child : e.subItemList)
        n += elementsIn(child);
    return n;
}

// Indices start at 0 in the code and at 1 in the report: block 0 is shown as "block 1".
std::string blockPart(std::size_t b) {
    return "block " + number(b + 1);
}
std::string squarePart(std::size_t b, std::size_t s) {
    return blockPart(b) + ", carre " + number(s + 1);
}
std::string targetPart(std::size_t b, std::size_t s, std::size_t t) {
    return squarePart(b, s) + ", possibleEndPosition " + number(t + 1);
}

// Element numbers of one square and its targets, in file order, so that an index into the loaded
// square's targets can be turned back into a place in the file.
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

// A board number as the loader keeps it, with the plateau element that set it last.
struct boardNumber {
    // The loader's default until a plateau element gives a number in range. Until then `element`
    // stays 0 and `text` stays empty.
    long long value;
    int element = 0;
    std::string text;
};

// What the walk of the file learns: where each block, square and target is written, the
// pictures it names, and the numbers the loader will refuse.
struct levelOutline {
    std::vector<blockElements> blocks;
    std::vector<picture> backgrounds;
    std::vector<picture> foregrounds;
    // These two lists are kept out of the report during the walk, because checkLevel adds the
    // loader's own message to them once it has tried to load the level.
    std::vector<finding> boardSizes;
    std::vector<finding> outOfRange;
};

// Walks the top-level elements as the loader does, numbering every element of the file in
// document order, and reports what the loader would skip without a word.
class walker {
public:
    walker(const std::string& file, std::vector<finding>& out) : file(file), report(out, file) {}

    // Meant for one call per walker: the counter, the board numbers and the outline carry on from
    // where they stand. Warnings go to the report at once, while size and range errors are
    // gathered in the outline.
    levelOutline walk(const xml::item& root) {
        bool blockSeen = false;
        for (const xml::item& e : root.subItemList) {
            // Numbers are given before the children are visited, and the root has none. A block
            // holding one square with one target takes 1, 2 and 3, and the next top-level element
            // is 4.
            const int element = ++counter;
            if (e.name == "plateau") {
                if (blockSeen)
                    report.error(element, "plateau",
                                 "plateau after a block: the squares read before it keep the cell "
                                 "size in force then");
                plateau(e, element);
            } else if (e.name == "background" || e.name == "foreground") {
                // A repeated src adds one picture for each time it is written, and an element
                // without src adds none.
                for (const xml::property& p : e.propertyList)
                    if (p.name == "src")
                        (e.name == "background" ? outline.backgrounds : outline.foregrounds)
                            .push_back({element, p.value});
                    else
                        ignoredAttribute(element, e.name, p);
                ignoredChildren(e, e.name);
            } else if (e.name == "winEffect" || e.name == "escapeEffect") {
                effect(e, element);
            } else if (e.name == "block") {
                blockSeen = true;
                block(e, element);
            } else {
                report.warning(element, "",
                               "the game reads no " + quoted(e.name) + " element: ignored");
                // The element itself was counted at the top of the loop, so only its descendants
                // are added. Without this the numbers of all later elements would be too low.
                counter += elementsIn(e) - 1;
            }
        }
        // Judged only after the walk, because a later plateau may replace a number that an earlier
        // one set. The last values are those that count for the board.
        boardSize(sizex, casex, "wide");
        boardSize(sizey, casey, "high");
        // A wrong cell size met while reading a block is told of only when the final sizes are
        // right, for instance when a later plateau corrected them. Otherwise the errors above
        // already give the cause.
        if (outline.boardSizes.empty() && badCell.element)
            outline.boardSizes.push_back(badCell);
        // The limits depend on the final board size, so places are tested only when that size is
        // valid.
        if (outline.boardSizes.empty())
            for (const placement& p : placements) {
                // With the starting 10 cells of 32 pixels the side is 320, so pixels from -1000000
                // to 1000320 are accepted, both ends included. The products are taken in long
                // long, where two int values cannot overflow.
                const long long side =
                    (p.across ? casex.value * sizex.value : casey.value * sizey.value);
                if (p.pixel < -farthest || p.pixel > side + farthest)
                    outOfRange(p.element, p.part,
                               p.text + " is " + number(p.pixel) +
                                   " pixels from the board's corner, farther than the game takes");
            }
        return outline;
    }

private:
    void plateau(const xml::item& e, int element) {
        for (const xml::property& p : e.propertyList) {
            // Picks the number to set, or null for an attribute that is not one of the four.
            boardNumber* n = p.name == "sizex"   ? &sizex
                             : p.name == "sizey" ? &sizey
                             : p.name == "casex" ? &casex
                             : p.name == "casey" ? &casey
                                                 : nullptr;
            if (!n) {
                ignoredAttribute(element, "plateau", p);
                continue;
            }
            const double v = p.getNumber();
            // A number out of range is recorded and the value set before stays in force, so the
            // rest of the walk still has a usable size.
            if (!fitsInt(v)) {
                outOfRange(element, "plateau", attribute(p) + " is out of range");
                continue;
            }
            *n = {static_cast<long long>(std::trunc(v)), element, attribute(p)};
        }
        ignoredChildren(e, "plateau");
    }

    void effect(const xml::item& e, int element) {
        // The two elements share one table of words, but a winEffect is looked up with its own,
        // separate count.
        const std::size_t words = e.name == "winEffect" ? winEffectWords : std::size(effectWords);
        for (const xml::property& p : e.propertyList)
            if (p.name != "predefined")
                ignoredAttribute(element, e.name, p);
            else if (!wordValue(effectWords, p.value, words))
                report.warning(element, e.name,
                               quoted(p.value) + " is no " + e.name + " the game knows: ignored");
        ignoredChildren(e, e.name);
    }

    void block(const xml::item& e, int element) {
        // The cell size is taken once, when the block is reached. A plateau further down changes
        // the board but not the squares already read.
        const long long width = sizex.value;
        const long long height = sizey.value;
        // Taken before the block is added, so it is the new block's index. Blocks and squares are
        // reached by index below, because adding to a vector may move its elements and leave
        // references dangling.
        const std::size_t b = outline.blocks.size();
        outline.blocks.push_back({element, {}});
        const std::string part = blockPart(b);
        for (const xml::property& p : e.propertyList) {
            if (p.name == "type")
                knownWord(element, part, p, wordValue(typeWords, p.value).has_value());
            else if (p.name == "direction")
                knownWord(element, part, p, wordValue(directionWords, p.value).has_value());
            else if (p.name == "solidity")
                inRange(element, part, p, p.getNumber());
            else
                ignoredAttribute(element, part, p);
        }
        for (const xml::item& c : e.subItemList) {
            const int squareElement = ++counter;
            if (c.name != "carre") {
                // The skipped element's descendants are counted in there, so the next square still
                // gets its true number.
                ignored(squareElement, part, c);
                continue;
            }
            const std::size_t s = outline.blocks[b].squares.size();
            outline.blocks[b].squares.push_back({squareElement, {}});
            const std::string squareName = squarePart(b, s);
            // Only the first such square is kept. Element numbers start at 1, so 0 means that none
            // was found yet.
            if (!badCell.element &&
                (width <= 0 || height <= 0 || width > maxBoardSide || height > maxBoardSide))
                badCell = {severity::error, file, squareElement, squareName,
                           "the square is " + number(width) + "x" + number(height) +
                               " pixels, the cell size when its block is read"};
            // A square's place is scaled to pixels before it is truncated, hence the scale of 1
            // passed on: x="1.5" with cells 32 wide gives pixel 48. Targets below are handled the
            // other way round.
            for (const xml::property& p : c.propertyList)
                if (p.name == "x" || p.name == "y")
                    place(squareElement, squareName, p,
                          p.getNumber() * (p.name == "x" ? width : height), 1, p.name == "x");
                else
                    ignoredAttribute(squareElement, squareName, p);
            for (const xml::item& t : c.subItemList) {
                const int targetElement = ++counter;
                if (t.name != "possibleEndPosition") {
                    ignored(targetElement, squareName, t);
                    continue;
                }
                std::vector<int>& targets = outline.blocks[b].squares[s].targets;
                // Named before the target is added, so the size is still the count of earlier
                // targets and the first one becomes "possibleEndPosition 1".
                const std::string targetName = targetPart(b, s, targets.size());
                targets.push_back(targetElement);
                // A target is truncated to a whole cell first and scaled afterwards: x="1.5" with
                // cells 32 wide becomes cell 1, pixel 32. The range test therefore applies to the
                // cell number and not to the pixel.
                for (const xml::property& p : t.propertyList)
                    if (p.name == "x" || p.name == "y")
                        place(targetElement, targetName, p, p.getNumber(),
                              p.name == "x" ? width : height, p.name == "x");
                    else
                        ignoredAttribute(targetElement, targetName, p);
                ignoredChildren(t, targetName);
            }
        }
    }

    void boardSize(const boardNumber& cellSize, const boardNumber& cells, const char* way) {
        // The starting values are positive, so a value of zero or less came from a plateau, and
        // its element number and text are set.
        if (cellSize.value <= 0)
            boardSizeError(cellSize.element,
                           cellSize.text + ": cells must be at least one pixel " + way);
        if (cells.value <= 0)
            boardSizeError(cells.element, cells.text + ": the board needs at least one cell");
        const long long pixels = cellSize.value * cells.value;
        // Tested only when both numbers are positive, since two negative ones would also give a
        // positive product. The error goes to the later of the two elements, the one that
        // completed the oversized board.
        if (cellSize.value > 0 && cells.value > 0 && pixels > maxBoardSide)
            boardSizeError(std::max(cellSize.element, cells.element),
                           "the board is " + number(pixels) + " pixels " + way +
                               ", more than the game takes (" + number(maxBoardSide) + ")");
    }

    void boardSizeError(int element, const std::string& message) {
        outline.boardSizes.push_back({severity::error, file, element, "plateau", message});
    }

    void outOfRange(int element, const std::string& part, const std::string& message) {
        outline.outOfRange.push_back({severity::error, file, element, part, message});
    }

    void inRange(int element, const std::string& part, const xml::property& p, double v) {
        if (!fitsInt(v))
            outOfRange(element, part, attribute(p) + " is out of range");
    }

    // A square's or a target's place: a number the loader truncates, then scales to pixels.
    void place(int element, const std::string& part, const xml::property& p, double v,
               long long scale, bool across) {
        // A number that fits is only stored here; its distance from the board is tested at the end
        // of the walk, when the final size is known. The number tested is already scaled for
        // squares and still in cells for targets.
        if (!fitsInt(v))
            outOfRange(element, part, attribute(p) + " is out of range");
        else
            placements.push_back({element, part, attribute(p),
                                  static_cast<long long>(std::trunc(v)) * scale, across});
    }

    void knownWord(int element, const std::string& part, const xml::property& p, bool known) {
        if (!known)
            report.warning(element, part,
                           attribute(p) + " is no word the game knows: the block keeps the " +
                               p.name + " read before");
    }

    void ignoredAttribute(int element, const std::string& part, const xml::property& p) {
        report.warning(element, part, "the game reads no " + p.name + " here: ignored");
    }

    // The caller must have counted `e` itself already. One warning covers the element, and its
    // descendants only move the counter on.
    void ignored(int element, const std::string& part, const xml::item& e) {
        report.warning(element, part, "the game reads no " + quoted(e.name) + " here: ignored");
        counter += elementsIn(e) - 1;
    }

    void ignoredChildren(const xml::item& e, const std::string& part) {
        // The counter goes up for the child before the call, as `ignored` requires.
        for (const xml::item& child : e.subItemList)
            ignored(++counter, part, child);
    }

    // A coordinate in pixels from the board's corner, worked out with the cell size in force when
    // it was read. `across` tells whether it is held against the board's width or its height.
    struct placement {
        int element;
        std::string part;
        std::string text;
        long long pixel;
        bool across;
    };

    std::string file;
    findings report;
    levelOutline outline;
    std::vector<placement> placements;
    finding badCell{severity::error, "", 0, "", ""}; // the first square of a wrong cell size
    // The number of the last element met, shared by the methods that step into children. Each path
    // that skips an element must still count what is inside it.
    int counter = 0;
    // Cell size and cell count in force when no plateau sets them: a board of 10 by 10 cells, each
    // 32 pixels wide and high.
    boardNumber sizex{32, 0, ""};
    boardNumber sizey{32, 0, ""};
    boardNumber casex{10, 0, ""};
    boardNumber casey{10, 0, ""};
};

// Why the game loads no picture from a file.
std::string unloadable(fileStatus status) {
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
        // The shift divides the bytes by 1048576 and rounds down to whole megabytes.
        return "holds more than the " + number(maxPictureBytes >> 20) + " MB the game reads";
    case fileStatus::unreadable:
        return "cannot be read";
    case fileStatus::notPicture:
        return "is neither PNG nor JPEG, the only formats the game reads";
    case fileStatus::tooManyPixels:
        return "is wider or taller than the " + number(maxBoardSide) + " pixels the game loads";
    case fileStatus::damaged:
        return "cannot be read as a picture";
    case fileStatus::outOfMemory:
        return "is too large to load with the memory at hand";
    }
    // Reached for a picture that was read; checkPicture asks for the text only after a failed
    // load.
    return "";
}

// Missing, unreadable or of another size than `width` x `height`.
void checkPicture(findings& report, const std::string& path, int element, const std::string& part,
                  const std::string& name, unsigned width, unsigned height, bool exact,
                  severity problem) {
    // The same messages serve as errors for pictures of the board and as warnings for the snapshot
    // and the cover, as `problem` says.
    auto add = [&](const std::string& message) {
        if (problem == severity::error)
            report.error(element, part, message);
        else
            report.warning(element, part, message);
    };
    sf::Image image;
    const fileStatus loaded = loadPicture(path, image);
    if (loaded != fileStatus::read) {
        add(name + " " + unloadable(loaded));
        // Without a loaded image there is no size to compare, so the failure is the only finding.
        return;
    }
    const sf::Vector2u size = image.getSize();
    const std::string measured = number(size.x) + "x" + number(size.y);
    const std::string wanted = number(width) + "x" + number(height);
    // An exact picture must match in both directions. Otherwise the size is an upper limit and a
    // smaller picture passes.
    if (exact && (size.x != width || size.y != height))
        add(name + " is " + measured + " pixels; the board is " + wanted);
    if (!exact && (size.x > width || size.y > height))
        add(name + " is " + measured + " pixels, more than the " + wanted +
            " the browser has room for");
}

// The checks of the loaded level, with element positions from the walk when the two agree.
void checkBoard(niveau& lvl, const levelOutline& outline, findings& report) {
    // When the block counts differ, an index no longer points to the same block in the file and
    // its outline, so places are given as element 0, which describe leaves out. Squares and
    // targets are checked against their own counts as well.
    const bool located = lvl.blocks.size() == outline.blocks.size();
    auto blockAt = [&](std::size_t b) { return located ? outline.blocks[b].element : 0; };
    auto squareAt = [&](std::size_t b, std::size_t s) {
        return located && s < outline.blocks[b].squares.size()
                   ? outline.blocks[b].squares[s].element
                   : 0;
    };
    auto targetAt = [&](std::size_t b, std::size_t s, std::size_t t) {
        return located && s < outline.blocks[b].squares.size() &&
                       t < outline.blocks[b].squares[s].targets.size()
                   ? outline.blocks[b].squares[s].targets[t]
                   : 0;
    };
    // The cast comes before the multiplication, so that the product is not worked out in int.
    const long long boardWidth = static_cast<long long>(lvl.casex) * lvl.sizex;
    const long long boardHeight = static_cast<long long>(lvl.casey) * lvl.sizey;
    // One entry for each block in the level's order. readCells makes one piece for each block in
    // that same order, so one index serves both lists below.
    std::vector<bool> onTheBoard;
    bool anyMovable = false;
    std::size_t b = 0;
    for (block& bl : lvl.blocks) {
        // A movable block without squares does not count, since there is nothing to take hold of.
        anyMovable = anyMovable || (bl.movable && !bl.carres.empty());
        bool inside = true;
        std::size_t s = 0;
        for (auto square = bl.carres.begin(); square != bl.carres.end(); ++square, ++s) {
            carre& c = *square;
            // The remainder is 0 for negative multiples too, so a square at -32 with cells of 32
            // is on a cell, though off the board.
            const bool onCell = c.x % lvl.sizex == 0 && c.y % lvl.sizey == 0;
            const std::string where =
                onCell ? "on cell " + cellText({c.x / lvl.sizex, c.y / lvl.sizey})
                       : "at pixel " + cellText({c.x, c.y});
            // The far edge may touch the border: on a board 320 pixels wide, a square of 32 fits
            // at 288 but not at 289.
            if (c.x < 0 || c.y < 0 || c.x + c.width > boardWidth || c.y + c.height > boardHeight) {
                inside = false;
                report.error(squareAt(b, s), squarePart(b, s),
                             "square " + where + " is off the " + number(lvl.casex) + "x" +
                                 number(lvl.casey) + " board");
            }
            if (!onCell)
                report.warning(squareAt(b, s), squarePart(b, s),
                               "square " + where +
                                   " is not on a cell: it snaps at the first release, and the "
                                   "search cannot take the level");
            std::size_t k = 0;
            // Only squares before this one are compared, so a pair is not told of twice, and the
            // search stops at the first overlap.
            for (auto other = bl.carres.begin(); other != square; ++other, ++k)
                if (isCollision(*other, c)) {
                    report.error(squareAt(b, s), squarePart(b, s),
                                 "square " + where + " overlaps carre " + number(k + 1) +
                                     " of the same block");
                    break;
                }
            std::size_t t = 0;
            // Targets are in cells while squares are in pixels, hence the comparison with the cell
            // counts.
            for (const position& p : c.possibleEndPositions) {
                if (p.x < 0 || p.y < 0 || p.x >= lvl.casex || p.y >= lvl.casey)
                    report.error(targetAt(b, s, t), targetPart(b, s, t),
                                 "target cell " + cellText({p.x, p.y}) + " is off the board");
                ++t;
            }
        }
        // A block that starts off the board already has its error and is not asked below whether
        // it can leave.
        onTheBoard.push_back(inside);
        std::size_t a = 0;
        // Stops at the block itself, found by its address, so each pair is compared once. Two
        // fixed blocks may overlap, since neither moves.
        for (auto other = lvl.blocks.begin(); &*other != &bl; ++other, ++a)
            if ((other->movable || bl.movable) && isCollision(*other, bl))
                report.error(blockAt(b), blockPart(b),
                             "overlaps block " + number(a + 1) +
                                 " at the start, and the two collide");
        ++b;
    }
    if (!anyMovable) {
        report.error(0, "", "no block can be moved: the level can only be left");
        // Without a block to move, the questions of leaving the board and of a solved start are
        // not asked.
        return;
    }
    cellBoard cells;
    std::string problem;
    // canLeaveBoard builds its grids of all the cells anew for each block asked about, so the cell
    // count is limited before any search.
    if (static_cast<long long>(lvl.casex) * lvl.casey > mostCells)
        report.warning(0, "", "the board has too many cells to test whether blocks can leave it");
    else if (readCells(lvl, cells, problem))
        for (std::size_t i = 0; i < cells.pieces.size(); ++i)
            if (cells.pieces[i].movable && onTheBoard[i] && canLeaveBoard(cells, cells.pieces[i]))
                report.error(blockAt(i), blockPart(i),
                             "can leave the board: the fixed blocks do not shut it in");
    // This changes the loaded level, so it comes after the checks that need the squares' pixels as
    // written. The test for a solved level then sees the blocks as the first release would leave
    // them.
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

bool holdsLevelFile(const fs::path& dir) {
    std::error_code unknown;
    return fs::is_regular_file(dir / "level.xml", unknown);
}

// The names of a directory's entries; a failure at any point of the listing goes to `failure`.
std::vector<std::string> entryNames(const fs::path& dir, std::error_code& failure) {
    std::vector<std::string> names;
    // Stepping with an error code keeps a failure in the middle of the listing from throwing. The
    // loop then ends, and the names read so far are still returned.
    for (fs::directory_iterator entry(dir, failure), end; !failure && entry != end;
         entry.increment(failure))
        names.push_back(entry->path().filename().string());
    return names;
}

std::string baseName(const std::string& dir) {
    std::error_code unknown;
    // The path is made absolute so that "." gets a real name: in /packs/one it becomes
    // "/packs/one/." and then "/packs/one/". That has no last name because of the slash, so the
    // parent path gives "one".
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
    // A listing that fails is an error, but the names read before the failure are still checked.
    if (failure)
        out.push_back({severity::error, dir, 0, "", "cannot be listed: " + failure.message()});
    // A directory is listed in no set order. Sorting makes the report repeatable and decides which
    // levels fall past the browser's rows.
    std::sort(names.begin(), names.end());
    std::vector<std::string> taken;
    for (const std::string& name : names) {
        // Plain files with an acceptable name are taken as well; checkEntries reports them.
        if (isGoodDirectory(name) && isRecordableName(name)) {
            taken.push_back(name);
            continue;
        }
        // The directories among the entries skipped are told of.
        const std::string path = dir + "/" + name;
        // A plain file such as cover.png is passed over without a word.
        if (!isDirectory(path))
            continue;
        // A name with both a dot and a line break gets only the warning about the dot.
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
        // A file named README, for example, has no dot and so comes this far.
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

// Element 3 with the part "block 1" gives "file: element 3 (block 1): error: message". Element 0
// means the place is not known, and only the part is shown, if there is one.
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
    // Named so that it lives until the function returns; an unnamed object would be gone at the
    // end of this line. checkPack holds one of its own while it calls this function.
    const quietSfmlErrors quiet;
    if (!isGoodDirectory(baseName(dir)))
        out.push_back({severity::warning, dir, 0, "",
                       "the name holds a dot: the catalogue skips this level"});
    const std::string file = dir + "/level.xml";
    findings report(out, file);
    xml::item document;
    try {
        document.load(file);
    } catch (const std::string& message) {
        report.error(0, "", "the game rejects the file: " + message);
        // Without a parsed document there is nothing to walk, so the check ends here.
        return out;
    } catch (const char* message) {
        report.error(0, "", "the game rejects the file: " + std::string(message));
        return out;
    }
    // The walk comes before the load, so its warnings and places are at hand even when the game
    // rejects the level.
    const levelOutline outline = walker(file, out).walk(document);

    niveau lvl;
    // Stays empty when the level loads; the tests below read it that way.
    std::string rejected;
    try {
        lvl.load(dir);
    } catch (const std::string& message) {
        rejected = message;
    } catch (const char* message) {
        rejected = message;
    }
    bool explained = false;
    auto located = [&](const std::vector<finding>& found, const char* message) {
        // Each finding is copied, because the outline is const and the game's message is added to
        // the text.
        for (finding f : found) {
            if (rejected == message) {
                f.message += " (the game rejects the level: " + quoted(message) + ")";
                explained = true;
            }
            out.push_back(f);
        }
    };
    located(outline.boardSizes, invalidBoardSize);
    located(outline.outOfRange, numberOutOfRange);
    // Covers a rejection that neither list explains, so that a refused level does not go without
    // an error.
    if (!rejected.empty() && !explained)
        report.error(0, "", "the game rejects the level: " + rejected);
    // The rest needs a loaded level with valid sizes, so a finding from either list ends the check
    // even if the loader accepted the file. It also keeps the products below within the largest
    // board side.
    if (!rejected.empty() || !outline.boardSizes.empty() || !outline.outOfRange.empty())
        return out;

    const unsigned width = static_cast<unsigned>(lvl.casex * lvl.sizex);
    const unsigned height = static_cast<unsigned>(lvl.casey * lvl.sizey);
    for (const auto& [pictures, kind, missing] :
         {std::tuple(&outline.backgrounds, "background", "the board is drawn on black"),
          std::tuple(&outline.foregrounds, "foreground", "the squares are plain white")}) {
        if (pictures->empty())
            report.warning(0, "", std::string("no ") + kind + " picture: " + missing);
        // Each picture named is checked, also when several elements of one kind name one.
        for (const picture& p : *pictures)
            checkPicture(report, dir + "/" + p.src, p.element, kind, "picture " + quoted(p.src),
                         width, height, true, severity::error);
    }
    // Writes to the same list, but under the picture's own file name instead of the level's.
    findings snapshot(out, dir + "/snapshot.png");
    checkPicture(snapshot, dir + "/snapshot.png", 0, "", "the browser's picture", snapshotWidth,
                 snapshotHeight, false, severity::warning);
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
                 severity::warning);
    const std::vector<std::string> levels = catalogueEntries(dir, out, "level");
    if (levels.empty())
        out.push_back({severity::warning, dir, 0, "", "the pack has no level"});
    // With 10 levels, the ninth and tenth names in sorted order are listed as not shown.
    if (levels.size() > browserRows) {
        std::string hidden;
        for (std::size_t i = browserRows; i < levels.size(); ++i)
            hidden += (i > browserRows ? ", " : "") + levels[i];
        out.push_back({severity::error, dir, 0, "",
                       "the pack has " + number(levels.size()) + " levels; the browser shows " +
                           number(browserRows) + ", not " + hidden});
    }
    // Levels the browser does not show are checked as well.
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
    // A lone "/" is kept, so the root directory does not become an empty path; "packs//" becomes
    // "packs".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const fs::path path(dir);
    // The surest sign comes first: a directory with its own level.xml is checked as a level,
    // whatever its name or its subdirectories.
    if (holdsLevelFile(path))
        return checkLevel(dir);
    if (baseName(dir) == "level")
        return checkLevelFolder(dir);
    bool anyDirectory = false;
    bool anyLevel = false;
    std::error_code failure;
    // A failed listing is not told of here. If no directory was found, checkLevel runs and reports
    // that the level file cannot be loaded.
    for (const std::string& name : entryNames(path, failure))
        if (isDirectory(path / name)) {
            anyDirectory = true;
            anyLevel = anyLevel || holdsLevelFile(path / name);
        }
    if (!anyDirectory)
        return checkLevel(dir);
    // One subdirectory with a level.xml is enough to take the directory for a pack; with none, the
    // subdirectories are taken for packs.
    return anyLevel ? checkPack(dir) : checkLevelFolder(dir);
}
