// The game's interface pictures: the splash screen, the browser's corner button and solved mark.
#pragma once

#include "canvas.hpp"

constexpr int splashWidth = 397;
constexpr int splashHeight = 264;
// The corner button is as wide as the corner area, so its mirror lands flush on the right edge.
constexpr int cornerSize = 200;
constexpr int markWidth = 30;
constexpr int markHeight = 30;

canvas splashPicture();
// An arrow pointing left over a shade that fades out towards the middle of the screen.
canvas cornerPicture();
canvas solvedMarkPicture();
