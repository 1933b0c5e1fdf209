// Level and pack directories on disk: reading a level as the game does, writing its pictures.
#pragma once

#include "levelArt.hpp"

#include <string>

// Reads DIR/level.xml with the game's own loader, to be drawn with `looks`. Throws
// std::runtime_error with the game's message when the game would reject the file.
levelScene loadScene(const std::string& levelDir, const levelLooks& looks = {});

// Writes background.png, foreground.png and snapshot.png into `outDir`.
void writeLevelPictures(const levelScene& scene, const std::string& outDir);

// The directory of the pack's first level in the browser's order; throws std::runtime_error
// when the pack has no level.
std::string firstLevelOf(std::string packDir);

// Writes cover.png into `outDir`.
void writeCover(const levelScene& firstLevel, const std::string& outDir);
