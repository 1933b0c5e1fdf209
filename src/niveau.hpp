// One level being played: its board, blocks, mouse state and end-of-level effect choices.
#pragma once

#include "block.hpp"
#include "globalDef.hpp"
#include "levelReader.hpp"

#include <SFML/Graphics.hpp>
#include <iosfwd>
#include <list>
#include <optional>
#include <string>
#include <vector>

// Why the game refuses a level: the reader's message when its level.xml cannot be read as a
// document (`unreadable`), else the loader's.
struct levelRefusal {
    std::string message;
    bool unreadable;
};

class niveau {
public:
    niveau();
    niveau(const niveau&) = delete; // `selected` and the sprites point into this object
    niveau& operator=(const niveau&) = delete;

    // Reads path + "/level.xml" and loads it; throws the reader's or the loader's message.
    void load(std::string path);
    // Loads a document read from the level directory `path`. Throws the loader's message, a C
    // string, leaving the niveau untouched, when the level is refused. With an observer, every
    // refusal and everything passed over is told to it first.
    void load(const xml::item& document, const std::string& path, levelObserver* observer);
    void screenSeetle(gameWindow& window);
    // Reads the window's input for this frame and plays it.
    void step(gameWindow& window);
    // One frame of play without a window: picks, drags, pushes, snaps and tests the solution.
    // The pressed-cell line goes to `cellReport`. Returns true when this frame solved the level.
    bool play(const frameInput& input, std::ostream& cellReport);
    // Draws and displays one frame, or leaves the last one shown when no square has moved since.
    // Only `play` and `tryMovement` move squares as far as it knows: whoever moves them otherwise
    // asks the window to redraw.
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
    void dragSteps(pushIndex& index, int mx, int my);
    std::size_t squareCount() const;
    void rememberShownPlaces();
    // Draws over the frame shown what of the board lies in the region, as drawBoard would draw
    // it there; false, having drawn only part of it, when only a whole drawing can show it.
    bool drawBoardWithin(sf::RenderTarget& target, boardRegion& region);

    std::vector<sf::Vector2i> shownPlaces; // of every square, in list order, in the frame shown
    bool backgroundOpaque = false;         // it hides what lies under it wherever it reaches
    boardRegion changed;                   // what the last frame drew again
    // Whether a square may stand elsewhere than in the frame shown: set by whatever moves
    // blocks, so a board at rest does not compare every square's place each frame.
    bool moved = true;
};

// Loads the level of directory `path` into `level`; what the game refuses it for, if it does.
std::optional<levelRefusal> loadLevel(niveau& level, const std::string& path,
                                      levelObserver* observer = nullptr);
