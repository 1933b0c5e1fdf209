// One level: loading its description, turning mouse input into block moves, drawing it, and
// handing its end-of-level effect choices to the effects.
#include "niveau.hpp"

#include "endEffect.hpp"
#include "xml.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>

effectContainer::effectContainer() : isPredefined(true), predefinedKind(0) {}
effectContainer::effectContainer(int kind) : isPredefined(true), predefinedKind(kind) {}
effectContainer::effectContainer(std::string text)
    : isPredefined(false), customEffect(std::move(text)), predefinedKind(0) {}

niveau::niveau()
    : escaped(false), won(false), dragging(false), mouseWasDown(false), mouseDown(false),
      mouseClick(false), selected(nullptr), anchorX(0), anchorY(0), sizex(defaultCellSide),
      sizey(defaultCellSide), casex(10), casey(10) {}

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

// A refused name (an empty path) loads nothing.
void loadLevelPicture(sf::Image& picture, const std::string& path) {
    if (path.empty())
        picture = sf::Image();
    else
        loadPicture(path, picture);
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
    levelReader(const niveau& level, const std::string& path, levelObserver* observer)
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

void niveau::load(std::string path) {
    xml::item document;
    document.load(path + "/level.xml");
    load(document, path, nullptr);
}

void niveau::load(const xml::item& document, const std::string& path, levelObserver* observer) {
    levelReader level(*this, path, observer);
    level.read(document);

    sizex = level.sizex.value;
    sizey = level.sizey.value;
    casex = level.casex.value;
    casey = level.casey.value;
    winEffect = level.winEffect;
    escapeEffect = level.escapeEffect;
    if (level.backgroundPath) {
        loadLevelPicture(background, *level.backgroundPath);
        backgroundTexture.reset();
    }
    if (level.foregroundPath)
        loadLevelPicture(foreground, *level.foregroundPath);
    blocks.splice(blocks.end(), level.blocks);
    // Last: each square's picture is cut where it stands, now that no square will move in
    // memory again.
    for (block& b : blocks)
        b.chargerImg(foreground);
}

std::optional<levelRefusal> loadLevel(niveau& level, const std::string& path,
                                      levelObserver* observer) {
    xml::item document;
    try {
        document.load(path + "/level.xml");
    } catch (const char* message) {
        return levelRefusal{message, true};
    } catch (const std::string& message) {
        return levelRefusal{message, true};
    }
    try {
        level.load(document, path, observer);
    } catch (const char* message) {
        return levelRefusal{message, false};
    }
    return std::nullopt;
}

void niveau::screenSeetle(gameWindow& window) {
    flushEvent(window);
    openCentred(window, static_cast<unsigned>(casex * sizex), static_cast<unsigned>(casey * sizey),
                "Quarn", sf::Style::Resize | sf::Style::Close);
}

void niveau::step(gameWindow& window) {
    frameInput input = readFrameInput(window);
    if (play(input, std::cout))
        flushEvent(window);
}

bool niveau::play(const frameInput& input, std::ostream& cellReport) {
    if (input.leave)
        escaped = true;
    mouseDown = input.mouseDown;
    mouseClick = mouseDown && !mouseWasDown;
    mouseWasDown = mouseDown;
    int mx = mapPointer(input.pointerX, casex * sizex, input.windowWidth);
    int my = mapPointer(input.pointerY, casey * sizey, input.windowHeight);
    if (mouseClick) {
        // Flushed at once, so a level designer sees the cell while playing.
        cellReport << "<carre x=\"" << mx / sizex << "\" y=\"" << my / sizey << "\"/>" << std::endl;
    }

    if (dragging && !mouseDown) {
        dragging = false;
        for (block& b : blocks)
            b.align(sizex, sizey);
        if (isGood()) {
            won = true;
            return true;
        }
    } else if (dragging) {
        drag(mx, my);
    } else if (mouseClick) {
        // Every hit replaces the previous one: the last movable block under the pointer wins.
        for (block& b : blocks) {
            if (b.movable && b.mouseOn(mx, my)) {
                selected = &b;
                dragging = true;
                anchorX = mx;
                anchorY = my;
            }
        }
    }
    return false;
}

namespace {

// A block moves at most this many pixels in one frame of dragging.
const int stepsPerFrame = 26;

// A flat copy of where the squares stand, and a grid that finds the squares near a place, for
// the pushes of one frame: testing each pushed block against every block of a crowded board
// took a large part of a frame. Each square is entered in the grid cells around
// the place it had when the copy was made, widened by `reach`, the farthest a block may move
// before the copy is made again; so the grid keeps finding every square while blocks move.
// The copy moves with the blocks it pushes and back with those it puts back.
class pushIndex {
    struct place {
        int x, y, width, height;
    };

public:
    pushIndex(std::list<block>& blocks, int boardWidth, int boardHeight, int reach) {
        for (block& b : blocks) {
            order.push_back(&b);
            solidity.push_back(b.solidity);
            firstSquare.push_back(squares.size());
            for (carre& c : b.carres) {
                squares.push_back({c.x, c.y, c.width, c.height});
                owner.push_back(order.size() - 1);
            }
        }
        firstSquare.push_back(squares.size());
        reached.resize(order.size());

        long long widest = 1, tallest = 1;
        for (const place& c : squares) {
            widest = std::max<long long>(widest, std::abs(static_cast<long long>(c.width)));
            tallest = std::max<long long>(tallest, std::abs(static_cast<long long>(c.height)));
        }
        columns = axis(boardWidth, widest + 2LL * reach, cellWidth);
        rows = axis(boardHeight, tallest + 2LL * reach, cellHeight);
        std::vector<size_t> count(columns * rows + 1, 0);
        forEachCell(reach, [&](size_t cell, size_t) { count[cell + 1]++; });
        for (size_t cell = 1; cell < count.size(); cell++)
            count[cell] += count[cell - 1];
        cellStart = count;
        cellSquares.resize(count.back());
        forEachCell(reach,
                    [&](size_t cell, size_t square) { cellSquares[count[cell]++] = square; });
    }

    size_t indexOf(const block& b) const {
        return static_cast<size_t>(std::find(order.begin(), order.end(), &b) - order.begin());
    }

    // Moves the block at `first` by (dx, dy) with every block it runs into, and those they run
    // into, each once. Without overlapping blocks none can be reached twice (two blocks moved by
    // the same vector keep their relation), so this is the plain chain push; with overlaps it
    // still ends, where pushing back and forth would not. A work list rather than recursion
    // keeps a long chain off the call stack. False when a fixed block or one that may not move
    // that way is reached; the blocks already moved are then left where they are.
    bool push(size_t first, int dx, int dy) {
        for (size_t b : reachedList)
            reached[b] = false;
        reachedList.assign(1, first);
        movedBlocks.clear();
        pending.assign(1, first);
        reached[first] = true;
        while (!pending.empty()) {
            size_t pushed = pending.back();
            pending.pop_back();
            block& b = *order[pushed];
            if (!b.movable)
                return false;
            if (!allowsMove(b.direction, dx, dy))
                return false;
            b.move(dx, dy);
            movedBlocks.push_back(pushed);
            for (size_t s = firstSquare[pushed]; s < firstSquare[pushed + 1]; s++) {
                squares[s].x += dx;
                squares[s].y += dy;
            }
            for (size_t s = firstSquare[pushed]; s < firstSquare[pushed + 1]; s++)
                findCollisions(pushed, squares[s]);
        }
        return true;
    }

    // The blocks the last push moved.
    const std::vector<size_t>& lastMoved() const { return movedBlocks; }
    block& blockAt(size_t i) { return *order[i]; }

    // Puts the blocks the last push moved back where they were saved.
    void undo() {
        for (size_t b : movedBlocks) {
            order[b]->comeBack();
            size_t s = firstSquare[b];
            for (carre& c : order[b]->carres) {
                squares[s].x = c.x;
                squares[s].y = c.y;
                s++;
            }
        }
        movedBlocks.clear();
    }

private:
    // Cells of `size` pixels over the board; never more than a thousand along one side.
    static size_t axis(long long board, long long size, long long& cell) {
        const long long most = 1000;
        cell = std::max(size, (board + most - 1) / most);
        return static_cast<size_t>(std::clamp(board / cell + 1, 1LL, most));
    }

    // Squares off the board fall in the border cells: clamping keeps every overlap in a cell
    // that both squares share.
    static size_t cellOf(long long pixel, long long cell, size_t count) {
        if (pixel < 0)
            return 0;
        return static_cast<size_t>(std::min<long long>(pixel / cell, count - 1));
    }

    // The cells of the grid under the square, its edges included, widened by `margin`.
    template <class visit> void forCellsUnder(const place& c, long long margin, visit&& f) const {
        long long x0 = c.x, x1 = static_cast<long long>(c.x) + c.width;
        long long y0 = c.y, y1 = static_cast<long long>(c.y) + c.height;
        size_t left = cellOf(std::min(x0, x1) - margin, cellWidth, columns);
        size_t right = cellOf(std::max(x0, x1) + margin, cellWidth, columns);
        size_t top = cellOf(std::min(y0, y1) - margin, cellHeight, rows);
        size_t bottom = cellOf(std::max(y0, y1) + margin, cellHeight, rows);
        for (size_t row = top; row <= bottom; row++) {
            for (size_t column = left; column <= right; column++)
                f(row * columns + column);
        }
    }

    template <class visit> void forEachCell(long long margin, visit&& f) const {
        for (size_t s = 0; s < squares.size(); s++)
            forCellsUnder(squares[s], margin, [&](size_t cell) { f(cell, s); });
    }

    void findCollisions(size_t pushed, const place& moved) {
        int group = solidity[pushed];
        forCellsUnder(moved, 0, [&](size_t cell) {
            for (size_t k = cellStart[cell]; k < cellStart[cell + 1]; k++) {
                size_t other = owner[cellSquares[k]];
                if (reached[other] || passThrough(group, solidity[other]))
                    continue;
                const place& o = squares[cellSquares[k]];
                if (rectanglesOverlap(moved.x, moved.y, moved.width, moved.height, o.x, o.y,
                                      o.width, o.height)) {
                    reached[other] = true;
                    reachedList.push_back(other);
                    pending.push_back(other);
                }
            }
        });
    }

    std::vector<block*> order; // the blocks in list order
    std::vector<int> solidity; // of each block
    // The squares of block i are squares[firstSquare[i]] to squares[firstSquare[i + 1] - 1].
    std::vector<size_t> firstSquare;
    std::vector<place> squares;
    std::vector<size_t> owner; // the block of each square
    long long cellWidth = 1, cellHeight = 1;
    size_t columns = 1, rows = 1;
    // The squares entered in cell k are cellSquares[cellStart[k]] to [cellStart[k + 1] - 1].
    std::vector<size_t> cellStart;
    std::vector<size_t> cellSquares;
    std::vector<bool> reached;
    std::vector<size_t> reachedList; // the blocks marked in `reached`
    std::vector<size_t> pending;
    std::vector<size_t> movedBlocks;
};

} // namespace

void niveau::drag(int mx, int my) {
    // A block held still costs nothing: the index is only worth building for a move.
    if (mx == anchorX && my == anchorY)
        return;
    // A block looked for by a push has moved in this frame only by its successful steps.
    pushIndex index(blocks, casex * sizex, casey * sizey, stepsPerFrame);
    size_t held = index.indexOf(*selected);
    enum { none, horizontalOnly, verticalOnly } lock = none;
    int steps = 0;
    // Every block is saved before every attempt. Once all are saved, a block's saved place can
    // differ from where it stands only after an attempt moved it: saving those blocks alone
    // keeps the cost of an attempt to the blocks it pushes.
    for (block& b : blocks)
        b.savePosition();
    for (;;) {
        int dx = lock == verticalOnly ? 0 : mx - anchorX;
        int dy = lock == horizontalOnly ? 0 : my - anchorY;
        if (dx == 0 && dy == 0)
            return;
        int sx = 0, sy = 0;
        if (std::abs(dx) > std::abs(dy))
            sx = dx > 0 ? 1 : -1;
        else
            sy = dy > 0 ? 1 : -1;
        for (size_t b : index.lastMoved())
            index.blockAt(b).savePosition();
        if (index.push(held, sx, sy)) {
            anchorX += sx;
            anchorY += sy;
            if (++steps == stepsPerFrame)
                return;
        } else {
            // The blocks it did not move stand where they were saved.
            index.undo();
            // Blocked on one axis, the block slides along the other, once per frame.
            if (lock != none)
                return;
            lock = sy != 0 ? horizontalOnly : verticalOnly;
        }
    }
}

bool niveau::tryMovement(block& b, int dx, int dy) {
    // In one push a block is looked for only while it still stands where it was.
    pushIndex index(blocks, casex * sizex, casey * sizey, 0);
    return index.push(index.indexOf(b), dx, dy);
}

bool niveau::isGood() {
    for (block& b : blocks) {
        if (!b.isGood())
            return false;
    }
    return true;
}

// Once loaded, a board changes what it shows only by moving squares: a frame whose squares all
// stand where the last shown frame had them would show the same pixels.
bool niveau::showsShownPlaces() const {
    std::size_t k = 0;
    for (const block& b : blocks) {
        for (const carre& c : b.carres) {
            if (k == shownPlaces.size() || shownPlaces[k].x != c.x || shownPlaces[k].y != c.y)
                return false;
            ++k;
        }
    }
    return k == shownPlaces.size();
}

void niveau::draw(gameWindow& window) {
    if (!window.needsRedraw() && showsShownPlaces()) {
        window.displayKept();
        return;
    }
    window.clear(sf::Color(0, 0, 0, 255));
    drawBoard(window);
    window.display();
    shownPlaces.clear();
    for (const block& b : blocks) {
        for (const carre& c : b.carres)
            shownPlaces.emplace_back(c.x, c.y);
    }
}

void niveau::drawBoard(sf::RenderTarget& target) {
    if (!backgroundTexture && background.getSize().x > 0 && background.getSize().y > 0) {
        backgroundTexture.emplace();
        if (backgroundTexture->loadFromImage(background)) {
            backgroundSprite.setTexture(*backgroundTexture, true);
            backgroundSprite.setPosition(0.f, 0.f);
        }
    }
    // An unbound sprite draws nothing: without a background the board stays black.
    target.draw(backgroundSprite);
    // A sprite and a texture for every square made drawing a crowded board slower than the frame.
    atlas.draw(target, blocks);
}

void niveau::displayWinEffect(gameWindow& window) {
    if (winEffect.isPredefined)
        displayPredefinedEffect(window, winEffect.predefinedKind);
    else
        displayNoPredefinedEffect(window, winEffect.customEffect);
}

void niveau::displayEscapeEffect(gameWindow& window) {
    if (escapeEffect.isPredefined)
        displayPredefinedEffect(window, escapeEffect.predefinedKind);
    else
        displayNoPredefinedEffect(window, escapeEffect.customEffect);
}

void niveau::displayPredefinedEffect(gameWindow& window, int kind) {
    switch (kind) {
    case 1:
        endEffect::cursorWaveEffect(window);
        break;
    case 2:
        endEffect::progressiveBlur(window);
        break;
    case 3:
        endEffect::flip3d(window);
        break;
    default:
        break;
    }
}

// No level description can name an effect that is not predefined: there is nothing to play.
void niveau::displayNoPredefinedEffect(gameWindow&, std::string) {}
