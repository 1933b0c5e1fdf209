// The full-screen effects played over the board's last frame when a level ends.
#pragma once

#include "globalDef.hpp"

namespace endEffect {

void cursorWaveEffect(gameWindow& window);
void progressiveBlur(gameWindow& window);
void flip3d(gameWindow& window);

} // namespace endEffect
