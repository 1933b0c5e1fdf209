// The words of the level format, the values they stand for, and what the loader refuses.
#pragma once

#include "block.hpp"
#include "pictureFile.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
