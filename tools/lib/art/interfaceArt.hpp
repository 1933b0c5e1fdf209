// The game's interface pictures: the splash screen, the browser's corner button and solved mark.
#pragma once

#include "canvas.hpp"

constexpr int splashWidth = 397;
constexpr int splashHeight = 264;
// The corner button is as wide as the corner area, so its mirror lands flush on the right edge,
// and reaches below the pack names, down to the level rows.
constexpr int cornerWidth = 200;
constexpr int cornerHeight = 250;
constexpr int markWidth = 30;
constexpr int markHeight = 30;

canvas splashPicture();
// Black at the window's edge, clearing towards the middle, so that the neighbouring covers and
// their names fade into the dark; an arrow pointing left in the dark part.
canvas cornerPicture();
canvas solvedMarkPicture();
