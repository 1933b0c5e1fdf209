// The level check: what keeps a level, a pack or the level folder from playing as meant.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The sizes at which the browser shows a level's snapshot (at most) and a pack's cover.
constexpr int snapshotWidth = 300;
constexpr int snapshotHeight = 220;
constexpr int coverSize = 200;

enum class severity { warning, error };

struct finding {
    severity level;
    std::string file; // the file or directory concerned
    int element = 0;  // its element in the file, counting in document order from 1; 0: none
    std::string part; // what the element is in the level, such as "block 3, carre 2"
    std::string message;
};

// One line: file, element and part when known, class and message.
std::string describe(const finding& f);

// Every finding of a level directory, read as the game reads it.
std::vector<finding> checkLevel(const std::string& dir);
// The pack's own findings and those of the levels the catalogue lists in it.
std::vector<finding> checkPack(const std::string& dir);
// The level folder's findings and those of every pack the catalogue lists in it.
std::vector<finding> checkLevelFolder(const std::string& dir);
// A level when the directory holds an entry named level.xml, of any kind, or nothing below it;
// the level folder when it is named "level" or holds packs; a pack otherwise.
std::vector<finding> checkDirectory(const std::string& dir);
