// One level being played: its board, blocks, mouse state and end-of-level effect choices.
#pragma once

#include "block.hpp"
#include "globalDef.hpp"

#include <SFML/Graphics.hpp>
#include <iosfwd>
#include <list>
#include <optional>
#include <string>
#include <vector>

// The choice of one end-of-level effect: predefined by number (0 none, 1 cursor wave,
// 2 progressive blur, 3 flip 3D, anything else none) or described by a text.
class effectContainer {
public:
    effectContainer();
    explicit effectContainer(int kind);
    explicit effectContainer(std::string text);

    bool isPredefined;
    std::string customEffect;
    int predefinedKind;
};

class niveau {
public:
    niveau();
    niveau(const niveau&) = delete; // `selected` and the sprites point into this object
    niveau& operator=(const niveau&) = delete;

    void load(std::string path);
    void screenSeetle(gameWindow& window);
    // Reads the window's input for this frame and plays it.
    void step(gameWindow& window);
    // One frame of play without a window: picks, drags, pushes, snaps and tests the solution.
    // The pressed-cell line goes to `cellReport`. Returns true when this frame solved the level.
    bool play(const frameInput& input, std::ostream& cellReport);
    // Draws and displays one frame, or shows the last one again when no square has moved.
    void draw(gameWindow& window);
    // The background and the blocks, as draw shows them, without clearing or displaying.
    void drawBoard(sf::RenderTarget& target);
    // Moves b, one of `blocks`, by (dx, dy) with the blocks it pushes; false when something in
    // the way cannot move so (those already moved are left where they are).
    bool tryMovement(block& b, int dx, int dy);
    bool isGood();

    void displayWinEffect(gameWindow& window);
    void displayEscapeEffect(gameWindow& window);
    void displayPredefinedEffect(gameWindow& window, int kind);
    void displayNoPredefinedEffect(gameWindow& window, std::string text);

    sf::Image background;
    sf::Image foreground;
    std::optional<sf::Texture> backgroundTexture; // made from `background` at the first draw
    sf::Sprite backgroundSprite;
    bool escaped;
    bool won;
    bool dragging;
    bool mouseWasDown;
    bool mouseDown;
    bool mouseClick;
    block* selected; // an element of `blocks`, meaningful while dragging
    int anchorX;
    int anchorY;
    int sizex;
    int sizey;
    int casex;
    int casey;
    effectContainer winEffect;
    effectContainer escapeEffect;
    std::list<block> blocks; // drawing and search order; elements never move
    blockAtlas atlas;        // how draw shows the blocks: their pictures in shared textures

private:
    // The drag loop of one frame while a block is held, toward the pointer at (mx, my).
    void drag(int mx, int my);
    bool showsShownPlaces() const;

    std::vector<sf::Vector2i> shownPlaces; // of every square, in list order, in the frame shown
};
