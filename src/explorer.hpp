// The level browser: a strip of pack covers, the chosen pack's levels and a snapshot.
#pragma once

#include "globalDef.hpp"

#include <string>

// Runs one visit. True with `path` set when a level was chosen, false when the player left.
// `n` is the remembered pack: read at the start, written back on every return.
bool explore(std::string& path, gameWindow& window, int& n);
int lowerInt(float x);
float Fabs(float x);
