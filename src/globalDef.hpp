// What every screen shares: one frame's input, event flushing and pacing.
#pragma once

#include "gameWindow.hpp"

#include <SFML/Graphics.hpp>
#include <streambuf>

// One frame of input as the screens see it: the events of the frame, then the real-time state.
struct frameInput {
    bool leave = false; // Escape was pressed or the window was asked to close
    // Buttons and keys are global in SFML 2.5, so they are read only while our window has focus.
    bool mouseDown = false;
    bool leftKey = false;
    bool rightKey = false;
    int pointerX = 0; // window pixels; outside the window they go negative or past the size
    int pointerY = 0;
    int windowWidth = 1;
    int windowHeight = 1;
};

// Takes every pending event; Escape or a close request sets leave and drops the rest. Regained
// focus asks the window to draw its next frame in full. The arrow keys are read only for a
// screen that asks for them: each state read is a round trip to the X server, which is most of
// what a frame at rest costs.
frameInput readFrameInput(gameWindow& window, bool arrowKeys = true);

void flushEvent(sf::RenderWindow& window);

// Maps a window pixel into a drawing space of `span` units stretched over `windowSize` pixels:
// the product first, then a quotient truncated toward zero.
int mapPointer(int pointer, int span, int windowSize);

// How long to sleep after a frame that took `elapsed` seconds so frames come 1/30 s apart.
// The subtraction is done in double precision; no pause for a late frame.
float frameRest(float elapsed);

// Sleeps away the rest of the frame measured by `clock`, then restarts it.
void paceFrame(sf::Clock& clock);

// Keeps SFML's error stream silent while it lives, for callers that report failures themselves
// or know them to be harmless.
class quietSfmlErrors {
public:
    quietSfmlErrors() : saved(sf::err().rdbuf(nullptr)) {}
    ~quietSfmlErrors() { sf::err().rdbuf(saved); }
    quietSfmlErrors(const quietSfmlErrors&) = delete;
    quietSfmlErrors& operator=(const quietSfmlErrors&) = delete;

private:
    std::streambuf* saved;
};
