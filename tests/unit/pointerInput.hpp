// One frame's input with the pointer at a window pixel and no key pressed.
#pragma once

#include "globalDef.hpp"

inline frameInput pointerAt(int x, int y, bool down = false, int width = 640, int height = 480) {
    frameInput input;
    input.pointerX = x;
    input.pointerY = y;
    input.mouseDown = down;
    input.windowWidth = width;
    input.windowHeight = height;
    return input;
}
