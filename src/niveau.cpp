// One level being played. Placeholder until level play lands: an empty board that never moves.
#include "niveau.hpp"

effectContainer::effectContainer() : isPredefined(true), predefinedKind(0) {}
effectContainer::effectContainer(int kind) : isPredefined(true), predefinedKind(kind) {}
effectContainer::effectContainer(std::string text)
    : isPredefined(false), customEffect(std::move(text)), predefinedKind(0) {}

niveau::niveau()
    : escaped(false), won(false), dragging(false), mouseWasDown(false), mouseDown(false),
      mouseClick(false), selected(nullptr), anchorX(0), anchorY(0), sizex(32), sizey(32), casex(10),
      casey(10) {}
void niveau::load(std::string) {}
void niveau::screenSeetle(gameWindow&) {}
void niveau::step(gameWindow&) {
    escaped = true;
}
bool niveau::play(const frameInput&, std::ostream&) {
    return false;
}
void niveau::draw(gameWindow&) {}
bool niveau::tryMovement(block&, int, int) {
    return false;
}
bool niveau::isGood() {
    return true;
}
void niveau::displayWinEffect(gameWindow&) {}
void niveau::displayEscapeEffect(gameWindow&) {}
void niveau::displayPredefinedEffect(gameWindow&, int) {}
void niveau::displayNoPredefinedEffect(gameWindow&, std::string) {}
