// The loader's reading of a level document: what the level holds, or the message it is refused
// with.
#pragma once

#include "niveau.hpp"

#include <list>
#include <optional>
#include <string>

// What a level document holds, as the niveau takes it once the whole level has proved sound.
struct levelParts {
    int sizex, sizey, casex, casey;
    effectContainer winEffect, escapeEffect;
    std::list<block> blocks;
    // A later picture replaces an earlier one, so only the last name of each is loaded; an
    // empty name is one refused.
    std::optional<std::string> backgroundPath, foregroundPath;
};

// Reads `document`, of the level directory `path`, over the sizes and effects `level` holds now.
// Throws the loader's message, a C string, when the level is refused. Without an observer the
// first refusal ends the reading; with one, every refusal and everything passed over is told,
// and the reading goes on to find the rest, then ends with the first refusal all the same.
levelParts readLevel(const niveau& level, const xml::item& document, const std::string& path,
                     levelObserver* observer);
