// The catalogue: packs found as directories under level/, and their levels.
#pragma once

#include <SFML/Graphics.hpp>
#include <list>
#include <memory>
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
    // `blank` stands for a cover that cannot be read; without one the pack makes its own.
    pack(std::string path, std::string name, std::shared_ptr<const sf::Image> blank = nullptr);

    // The cover picture, never null. A cover is decoded when it is asked for and kept until
    // `releaseCover`, so that the browser holds only the covers near its window. Packs without a
    // cover they can read share one white 200 x 200 square: a picture of its own for each took
    // gigabytes in a catalogue of thousands of packs. A cover over maxBrowserPictureSide either
    // way is one the pack cannot read.
    const std::shared_ptr<const sf::Image>& cover() const;
    void releaseCover() const { decoded.reset(); }
    // The most the cover can measure, known from its header without decoding it.
    sf::Vector2u coverBound() const { return bound; }

    std::string name;
    std::list<level> levels;

private:
    std::string coverFile;
    sf::Vector2u bound;
    std::shared_ptr<const sf::Image> blank;
    mutable std::shared_ptr<const sf::Image> decoded;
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
