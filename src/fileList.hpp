// The catalogue: packs found as directories under level/, and their levels.
#pragma once

#include <SFML/Graphics.hpp>
#include <list>
#include <string>

class level {
public:
    level(std::string path, std::string name);

    std::string name;
    std::string path; // "level/" + pack + "/" + level: the level's identity everywhere
    bool terminated;
};

class pack {
public:
    pack(std::string path, std::string name);

    std::string name;
    sf::Image cover;
    std::list<level> levels;
};

class levelFolder {
public:
    levelFolder();

    std::list<pack> packs;
};

bool isGoodDirectory(std::string name);
// True when the progress file can record a path holding the name: a line feed or a carriage
// return would split or change its line, so such a pack or level is left out.
bool isRecordableName(const std::string& name);
// By reference: a pack carries its cover, and sorting copies nothing this way.
bool operator<(const pack& a, const pack& b);
bool operator<(const level& a, const level& b);
