// Reads a level's document into its parts, refusing what the game cannot play.
#include "levelReader.hpp"

#include "xml.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// A picture's name comes from the level file, so it decides what file the game opens: it must
// lead to a file in the tree of packs that holds the level, two directories above the level
// (level/ for the game). The name follows the level's directory and a "/", so one that begins
// with "/" still names a file in the level. Judged on the text alone: holding a NUL (the file
// system would see only what comes before it) or climbing out of the tree at any point, it
// names no picture. Links are not followed: installed packs are links out of level/.
bool insideLevelTree(const std::string& src) {
    if (src.empty() || src.find('\0') != std::string::npos)
        return false;
    int depth = 2;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = std::min(src.find('/', start), src.size());
        std::string_view part(src.data() + start, end - start);
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        if (end == src.size())
            return true;
        start = end + 1;
    }
}

// A number that does not fit an int (infinity and not-a-number included) cannot be converted
// without undefined behaviour: it refuses the level.
bool fitsInt(double number) {
    return number > -2147483649.0 && number < 2147483648.0;
}

bool nearBoard(long long pixel, long long boardSide) {
    return pixel >= -maxDistance && pixel <= boardSide + maxDistance;
}

std::string attributeText(const xml::property* p) {
    return p ? p->name + "=\"" + p->value + "\"" : std::string();
}

int elementsIn(const xml::item& e) {
    int n = 1;
    for (const xml::item& child : e.subItemList)
        n += elementsIn(child);
    return n;
}

// A plateau number as the loader keeps it, with the attribute that set it last.
struct boardNumber {
    int value;
    levelPlace at;
    const xml::property* by = nullptr;
};

// Where a square's or a target's place was set, for the observer.
struct placeSource {
    levelPlace at;
    const xml::property* x = nullptr;
    const xml::property* y = nullptr;
    bool yFirst = false; // y was set last before x was
};

// Reads a document into a level's parts, which the niveau takes only once the whole level has
// proved sound. Without an observer the first refusal ends the load; with one, every refusal is
// told and the load goes on to find the rest, then ends with the first all the same.
class levelReader {
public:
    levelReader(const levelParts& level, const std::string& path, levelObserver* observer)
        : sizex{level.sizex, {0, "plateau"}}, sizey{level.sizey, {0, "plateau"}},
          casex{level.casex, {0, "plateau"}}, casey{level.casey, {0, "plateau"}},
          winEffect(level.winEffect), escapeEffect(level.escapeEffect), path(path),
          observer(observer) {}

    void read(const xml::item& document) {
        for (const xml::item& element : document.subItemList) {
            levelPlace at{next(), element.name};
            if (element.name == "plateau") {
                tell(at, element);
                readPlateau(at, element);
            } else if (element.name == "background" || element.name == "foreground") {
                tell(at, element);
                std::optional<std::string>& picture =
                    element.name == "background" ? backgroundPath : foregroundPath;
                for (const xml::property& p : element.propertyList) {
                    if (p.name != "src") {
                        ignore(at, p);
                        continue;
                    }
                    if (observer)
                        observer->picture(at, p.value);
                    picture = insideLevelTree(p.value) ? path + "/" + p.value : std::string();
                }
                ignoreChildren(at, element);
            } else if (element.name == "winEffect" || element.name == "escapeEffect") {
                tell(at, element);
                readEffect(at, element);
            } else if (element.name == "block") {
                at.block = static_cast<int>(blocks.size());
                readBlock(at, element);
                // Counted as they come: a huge file is refused before all its blocks are built.
                squares += blocks.back().carres.size();
                if (squares > maxSquares)
                    fail(tooManySquares);
            } else {
                at.owner = {};
                ignore(at, element);
            }
        }
        checkLimits();
        if (firstRefusal)
            throw firstRefusal;
    }

    boardNumber sizex, sizey, casex, casey;
    effectContainer winEffect, escapeEffect;
    std::list<block> blocks;
    // A later picture replaces an earlier one, so only the last name of each is loaded.
    std::optional<std::string> backgroundPath, foregroundPath;

private:
    int next() { return ++counter; }

    void tell(const levelPlace& at, const xml::item& e) {
        if (observer)
            observer->element(at, e);
    }

    // An element the loader passes over, everything in it included.
    void ignore(const levelPlace& at, const xml::item& e) {
        if (!observer)
            return;
        observer->ignoredElement(at, e);
        counter += elementsIn(e) - 1;
    }
    void ignore(const levelPlace& at, const xml::property& p) {
        if (observer)
            observer->ignoredAttribute(at, p);
    }
    void ignoreChildren(levelPlace at, const xml::item& e) {
        for (const xml::item& child : e.subItemList) {
            at.element = next();
            ignore(at, child);
        }
    }
    // Reads each child of `e` named `name`, its place numbered in `index` among those, and
    // passes over the others.
    template <class visit>
    void readChildren(levelPlace at, const xml::item& e, const char* name, int levelPlace::*index,
                      visit&& read) {
        int count = 0;
        for (const xml::item& child : e.subItemList) {
            at.element = next();
            if (child.name != name) {
                ignore(at, child);
                continue;
            }
            at.*index = count++;
            read(at, child);
            at.*index = -1;
        }
    }

    void unknownWord(const levelPlace& at, const xml::property& p) {
        if (observer)
            observer->unknownWord(at, p);
    }

    void refuse(const levelPlace& at, const char* rule, const std::string& why) {
        if (!observer)
            throw rule;
        observer->refused(at, rule, why);
        if (!firstRefusal)
            firstRefusal = rule;
    }
    [[noreturn]] void fail(const char* rule) { throw firstRefusal ? firstRefusal : rule; }

    // The number truncated toward zero, or nothing when it is refused.
    std::optional<int> number(const levelPlace& at, const xml::property& p, double value) {
        if (fitsInt(value))
            return static_cast<int>(value);
        refuse(at, numberOutOfRange, attributeText(&p) + " is out of range");
        return std::nullopt;
    }

    void readPlateau(const levelPlace& at, const xml::item& element) {
        for (const xml::property& p : element.propertyList) {
            boardNumber* n = p.name == "sizex"   ? &sizex
                             : p.name == "sizey" ? &sizey
                             : p.name == "casex" ? &casex
                             : p.name == "casey" ? &casey
                                                 : nullptr;
            if (!n)
                ignore(at, p);
            else if (std::optional<int> value = number(at, p, p.getNumber()))
                *n = {*value, at, &p};
        }
        ignoreChildren(at, element);
    }

    void readEffect(const levelPlace& at, const xml::item& element) {
        const bool isEscape = element.name == "escapeEffect";
        effectContainer& effect = isEscape ? escapeEffect : winEffect;
        for (const xml::property& p : element.propertyList) {
            if (p.name != "predefined") {
                ignore(at, p);
                continue;
            }
            std::optional<int> kind =
                wordValue(effectWords, p.value, isEscape ? std::size(effectWords) : winEffectWords);
            if (!kind) {
                unknownWord(at, p);
                continue;
            }
            effect.isPredefined = true;
            effect.predefinedKind = *kind;
        }
        ignoreChildren(at, element);
    }

    void readBlock(const levelPlace& at, const xml::item& element) {
        tell(at, element);
        bool movable = true;
        int direction = anyDirection;
        int solidity = 0;
        for (const xml::property& p : element.propertyList) {
            if (p.name == "type" || p.name == "direction") {
                std::optional<int> word = p.name == "type" ? wordValue(typeWords, p.value)
                                                           : wordValue(directionWords, p.value);
                if (!word)
                    unknownWord(at, p);
                else if (p.name == "type")
                    movable = *word != 0;
                else
                    direction = *word;
            } else if (p.name == "solidity") {
                if (std::optional<int> value = number(at, p, p.getNumber()))
                    solidity = *value;
            } else {
                ignore(at, p);
            }
        }
        block& b = blocks.emplace_back();
        b.setMovable(movable);
        b.setDirection(direction);
        b.setSolidity(solidity);
        readChildren(at, element, "carre", &levelPlace::square,
                     [&](const levelPlace& squareAt, const xml::item& square) {
                         readSquare(squareAt, square, b);
                     });
    }

    void readSquare(const levelPlace& at, const xml::item& square, block& b) {
        tell(at, square);
        carre c(0, 0, sizex.value, sizey.value);
        placeSource where{at};
        readPlace(where, square, c.x, c.y, sizex.value, sizey.value);
        if (observer)
            placed.push_back({where, {}});
        readChildren(at, square, "possibleEndPosition", &levelPlace::target,
                     [&](const levelPlace& targetAt, const xml::item& target) {
                         tell(targetAt, target);
                         position end(-1, -1);
                         placeSource targetWhere{targetAt};
                         readPlace(targetWhere, target, end.x, end.y, 1, 1);
                         ignoreChildren(targetAt, target);
                         c.addPossibleEndPosition(end);
                         if (observer)
                             placed.back().targets.push_back(targetWhere);
                     });
        b.addCarre(c);
    }

    // The x and y attributes of a square (scaled to pixels) or of a target (in cells).
    void readPlace(placeSource& where, const xml::item& e, int& x, int& y, int scaleX, int scaleY) {
        for (const xml::property& p : e.propertyList) {
            if (p.name == "x") {
                if (std::optional<int> value = number(where.at, p, p.getNumber() * scaleX)) {
                    x = *value;
                    where.x = &p;
                    where.yFirst = true;
                }
            } else if (p.name == "y") {
                if (std::optional<int> value = number(where.at, p, p.getNumber() * scaleY)) {
                    y = *value;
                    where.y = &p;
                    where.yFirst = false;
                }
            } else {
                ignore(where.at, p);
            }
        }
    }

    // One side of the board: cells of at least a pixel, at least one cell, no more pixels than
    // the largest board has.
    bool sideFits(const boardNumber& cell, const boardNumber& cells, const char* way) {
        bool fits = true;
        if (cell.value <= 0) {
            refuse(cell.at, invalidBoardSize,
                   attributeText(cell.by) + ": cells must be at least one pixel " + way);
            fits = false;
        }
        if (cells.value <= 0) {
            refuse(cells.at, invalidBoardSize,
                   attributeText(cells.by) + ": the board needs at least one cell");
            fits = false;
        }
        const long long pixels = static_cast<long long>(cell.value) * cells.value;
        if (fits && pixels > maxBoardSide) {
            refuse(cell.at.element > cells.at.element ? cell.at : cells.at, invalidBoardSize,
                   "the board is " + std::to_string(pixels) + " pixels " + way +
                       ", more than the game takes (" + std::to_string(maxBoardSide) + ")");
            fits = false;
        }
        return fits;
    }

    void refuseFar(const levelPlace& at, const xml::property* by, long long pixel, long long side) {
        if (!nearBoard(pixel, side))
            refuse(at, numberOutOfRange,
                   attributeText(by) + " is " + std::to_string(pixel) +
                       " pixels from the board's corner, farther than the game takes");
    }

    // A place in pixels, told in the order of its attributes in the file.
    void refuseFar(const placeSource& where, long long x, long long y, long long width,
                   long long height) {
        if (where.yFirst)
            refuseFar(where.at, where.y, y, height);
        refuseFar(where.at, where.x, x, width);
        if (!where.yFirst)
            refuseFar(where.at, where.y, y, height);
    }

    // Play adds cell sizes to square places and multiplies target cells by them: a level whose
    // sizes or places would make that overflow is refused before anything of it is kept.
    void checkLimits() {
        const bool across = sideFits(sizex, casex, "wide");
        if (!sideFits(sizey, casey, "high") || !across)
            return;
        const long long width = static_cast<long long>(casex.value) * sizex.value;
        const long long height = static_cast<long long>(casey.value) * sizey.value;
        long long area = 0;
        bool cellRefused = false;
        std::size_t index = 0;
        for (block& b : blocks) {
            for (carre& c : b.carres) {
                const placedSquare& where = observer ? placed[index++] : unplaced;
                // A square takes the cell size in force when its block was read.
                if (c.width <= 0 || c.height <= 0 || c.width > maxBoardSide ||
                    c.height > maxBoardSide) {
                    if (!cellRefused)
                        refuse(where.square.at, invalidBoardSize,
                               "the square is " + std::to_string(c.width) + "x" +
                                   std::to_string(c.height) +
                                   " pixels, the cell size when its block is read");
                    cellRefused = true;
                    continue;
                }
                refuseFar(where.square, c.x, c.y, width, height);
                area += static_cast<long long>(c.width) * c.height;
                std::size_t t = 0;
                for (const position& p : c.possibleEndPositions) {
                    const placeSource& target =
                        t < where.targets.size() ? where.targets[t] : unplaced.square;
                    refuseFar(target, static_cast<long long>(p.x) * c.width,
                              static_cast<long long>(p.y) * c.height, width, height);
                    t++;
                }
            }
        }
        if (area > maxSquareArea)
            fail(tooMuchSquareArea);
    }

    struct placedSquare {
        placeSource square;
        std::vector<placeSource> targets;
    };
    static inline const placedSquare unplaced{};

    const std::string& path;
    levelObserver* observer;
    const char* firstRefusal = nullptr;
    int counter = 0; // elements of the file so far, in document order
    std::size_t squares = 0;
    std::vector<placedSquare> placed; // with an observer: where each square was read
};

} // namespace

levelParts readLevel(const levelParts& start, const xml::item& document, const std::string& path,
                     levelObserver* observer) {
    levelReader reader(start, path, observer);
    reader.read(document);
    levelParts parts{reader.sizex.value,
                     reader.sizey.value,
                     reader.casex.value,
                     reader.casey.value,
                     reader.winEffect,
                     reader.escapeEffect,
                     {},
                     reader.backgroundPath,
                     reader.foregroundPath};
    parts.blocks.splice(parts.blocks.end(), reader.blocks);
    return parts;
}
