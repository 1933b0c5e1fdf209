// End-of-level effects. Until the shader effects land, every effect returns at once, which is
// what the game does when post-effects are unavailable.
#include "endEffect.hpp"

namespace endEffect {

void cursorWaveEffect(gameWindow&) {}
void progressiveBlur(gameWindow&) {}
void flip3d(gameWindow&) {}

} // namespace endEffect
