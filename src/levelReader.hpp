// The loader's reading of a level document: what the level holds, or the message it is refused
// with.
#pragma once

#include "block.hpp"
#include "levelFormat.hpp"

#include <list>
#include <optional>
#include <string>
#include <string_view>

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

// What a level document holds, as the niveau takes it once the whole level has proved sound.
struct levelParts {
    int sizex, sizey, casex, casey;
    effectContainer winEffect, escapeEffect;
    std::list<block> blocks;
    // A later picture replaces an earlier one, so only the last name of each is loaded; an
    // empty name is one refused.
    std::optional<std::string> backgroundPath, foregroundPath;
};

// Reads `document`, of the level directory `path`, over the sizes and effects `start` holds.
// Throws the loader's message, a C string, when the level is refused. Without an observer the
// first refusal ends the reading; with one, every refusal and everything passed over is told,
// and the reading goes on to find the rest, then ends with the first refusal all the same.
levelParts readLevel(const levelParts& start, const xml::item& document, const std::string& path,
                     levelObserver* observer);
