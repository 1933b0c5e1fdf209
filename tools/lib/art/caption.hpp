// Captions: the line of teaching a level carries, fitted into the board's bottom row of walls.
#pragma once

#include "canvas.hpp"

#include <optional>
#include <string>
#include <vector>

struct levelScene;
struct levelTheme;

struct captionLayout {
    double fontSize = 0;
    std::vector<std::string> lines; // one, or two when they read larger than one
};

// The largest setting of the caption in a row of `width` x `height` pixels, on one line or
// broken at a space into two; none when it is too long to be read there.
std::optional<captionLayout> fitCaption(const std::string& caption, double width, double height);

// Throws std::runtime_error naming the caption when the scene has one and it has no bottom row
// of walls to go in or does not fit there.
void checkCaption(const levelScene& s);

// Draws the scene's caption, if any, into its bottom row in the theme's finish.
void paintCaption(cairo_t* cr, const levelScene& s, const levelTheme& t);
