// One level being played: its board, blocks, mouse state and end-of-level effect choices.
#pragma once

#include "block.hpp"
#include "globalDef.hpp"
#include "pictureFile.hpp"

#include <SFML/Graphics.hpp>
#include <cstddef>
#include <iosfwd>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A level's cells are this many pixels a side when its file does not say.
constexpr int defaultCellSide = 32;

// What the loader refuses: a board or a cell over `maxBoardSide` pixels either way (pictureFile), a
// square or a target over `maxDistance` pixels off the board, more than `maxSquares` squares, or
// squares covering more than the largest board in all. Enough for any real level, small enough
// that no pixel sum made in play can overflow, and every square carries a picture of its own
// size and is drawn on its own: more would exhaust memory or stall the game.
constexpr long long maxDistance = 1000000;
constexpr std::size_t maxSquares = 65536;
constexpr long long maxSquareArea = maxBoardSide * maxBoardSide;

// The loader's messages for a level it refuses: a board or cell size, a number too large to
// convert or a place too far off the board, too many squares, too much square area.
inline constexpr const char* invalidBoardSize = "error invalid board size";
inline constexpr const char* numberOutOfRange = "error number out of range";
inline constexpr const char* tooManySquares = "error too many squares";
inline constexpr const char* tooMuchSquareArea = "error too much square area";

// A word of the level format and the value it stands for.
struct levelWord {
    std::string_view word;
    int value;
};

// A block's `type` (movable or not) and `direction`, and an effect's `predefined` word (the
// effect's kind). A win effect takes only the first `winEffectWords` of them.
inline constexpr levelWord typeWords[] = {{"movable", 1}, {"fixed", 0}};
inline constexpr levelWord directionWords[] = {
    {"multi", anyDirection}, {"horizontal", horizontalOnly}, {"vertical", verticalOnly}};
inline constexpr levelWord effectWords[] = {
    {"NONE", 0}, {"cursorWave", 1}, {"progressiveBlur", 2}, {"flip3d", 3}};
inline constexpr std::size_t winEffectWords = 2;

// The value of `text` among the first `count` of `words`; nothing when it is none of them.
template <std::size_t n>
std::optional<int> wordValue(const levelWord (&words)[n], std::string_view text,
                             std::size_t count = n) {
    for (std::size_t i = 0; i < count && i < n; i++) {
        if (words[i].word == text)
            return words[i].value;
    }
    return std::nullopt;
}

// The first word that stands for `value` (empty when none does).
template <std::size_t n> std::string_view wordOf(const levelWord (&words)[n], int value) {
    for (const levelWord& w : words) {
        if (w.value == value)
            return w.word;
    }
    return {};
}

class pushIndex;

namespace xml {
class item;
class property;
} // namespace xml

// Where something stands in a level file: its element, counting every element of the file in
// document order from 1; the name of the top-level element it belongs to (empty for a top-level
// element the loader does not read); and its block, the block's square and the square's target,
// counting from 0 (-1 where it is none of them).
struct levelPlace {
    int element = 0;
    std::string_view owner;
    int block = -1;
    int square = -1;
    int target = -1;
};

// What the loader passes over without a word, and what it refuses, for a reader that wants to
// know (the level check); the game loads without one. An element or attribute passed over is
// told at the place of the element that holds it, with its own element number.
class levelObserver {
public:
    virtual ~levelObserver() = default;
    // An element the loader reads, before its attributes; a picture a level names.
    virtual void element(const levelPlace&, const xml::item&) {}
    virtual void picture(const levelPlace&, const std::string& /*src*/) {}
    // An element (with all it holds) or an attribute the loader does not read, or a word it
    // does not know, in which case the value read before stays.
    virtual void ignoredElement(const levelPlace&, const xml::item&) {}
    virtual void ignoredAttribute(const levelPlace&, const xml::property&) {}
    virtual void unknownWord(const levelPlace&, const xml::property&) {}
    // A value the game refuses the level for: `rule` is the message it refuses it with, `why`
    // tells what is wrong.
    virtual void refused(const levelPlace&, const char* /*rule*/, const std::string& /*why*/) {}
};

// Why the game refuses a level: the reader's message when its level.xml cannot be read as a
// document (`unreadable`), else the loader's.
struct levelRefusal {
    std::string message;
    bool unreadable;
};

// The choice of one end-of-level effect: predefined by number (0 none, 1 cursor wave,
// 2 progressive blur, 3 flip 3D, anything else none) or described by a text.
class effectContainer {
public:
    effectContainer();
    explicit effectContainer(int kind);
    explicit effectContainer(std::string text);

    bool isPredefined;
    std::string customEffect;
    int predefinedKind;
};

class niveau {
public:
    niveau();
    niveau(const niveau&) = delete; // `selected` and the sprites point into this object
    niveau& operator=(const niveau&) = delete;

    // Reads path + "/level.xml" and loads it; throws the reader's or the loader's message.
    void load(std::string path);
    // Loads a document read from the level directory `path`. Throws the loader's message, a C
    // string, leaving the niveau untouched, when the level is refused. With an observer, every
    // refusal and everything passed over is told to it first.
    void load(const xml::item& document, const std::string& path, levelObserver* observer);
    void screenSeetle(gameWindow& window);
    // Reads the window's input for this frame and plays it.
    void step(gameWindow& window);
    // One frame of play without a window: picks, drags, pushes, snaps and tests the solution.
    // The pressed-cell line goes to `cellReport`. Returns true when this frame solved the level.
    bool play(const frameInput& input, std::ostream& cellReport);
    // Draws and displays one frame, or leaves the last one shown when no square has moved since.
    // Only `play` and `tryMovement` move squares as far as it knows: whoever moves them otherwise
    // asks the window to redraw.
    void draw(gameWindow& window);
    // The background and the blocks, as draw shows them, without clearing or displaying.
    void drawBoard(sf::RenderTarget& target);
    // Moves b, one of `blocks`, by (dx, dy) with the blocks it pushes; false when something in
    // the way cannot move so (those already moved are left where they are).
    bool tryMovement(block& b, int dx, int dy);
    bool isGood();

    void displayWinEffect(gameWindow& window);
    void displayEscapeEffect(gameWindow& window);
    void displayPredefinedEffect(gameWindow& window, int kind);
    void displayNoPredefinedEffect(gameWindow& window, std::string text);

    sf::Image background;
    sf::Image foreground;
    std::optional<sf::Texture> backgroundTexture; // made from `background` at the first draw
    sf::Sprite backgroundSprite;
    bool escaped;
    bool won;
    bool dragging;
    bool mouseWasDown;
    bool mouseDown;
    bool mouseClick;
    block* selected; // an element of `blocks`, meaningful while dragging
    int anchorX;
    int anchorY;
    int sizex;
    int sizey;
    int casex;
    int casey;
    effectContainer winEffect;
    effectContainer escapeEffect;
    std::list<block> blocks; // drawing and search order; elements never move
    blockAtlas atlas;        // how draw shows the blocks: their pictures in shared textures

private:
    // The drag loop of one frame while a block is held, toward the pointer at (mx, my).
    void drag(int mx, int my);
    void dragSteps(pushIndex& index, int mx, int my);
    std::size_t squareCount() const;
    void rememberShownPlaces();
    // Draws over the frame shown what of the board lies in the region, as drawBoard would draw
    // it there; false, having drawn only part of it, when only a whole drawing can show it.
    bool drawBoardWithin(sf::RenderTarget& target, boardRegion& region);

    std::vector<sf::Vector2i> shownPlaces; // of every square, in list order, in the frame shown
    bool backgroundOpaque = false;         // it hides what lies under it wherever it reaches
    boardRegion changed;                   // what the last frame drew again
    // Whether a square may stand elsewhere than in the frame shown: set by whatever moves
    // blocks, so a board at rest does not compare every square's place each frame.
    bool moved = true;
};

// Loads the level of directory `path` into `level`; what the game refuses it for, if it does.
std::optional<levelRefusal> loadLevel(niveau& level, const std::string& path,
                                      levelObserver* observer = nullptr);
