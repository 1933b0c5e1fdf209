// What the X server shows of the game's window, read on a connection of the test's own, beside a
// full redraw of the same frame: the check that a screen showing a kept frame shows what drawing
// it anew would.
#pragma once

#include "gameWindow.hpp"

#include <SFML/Graphics.hpp>
#include <functional>
#include <memory>

class xServer {
public:
    xServer();
    ~xServer();
    xServer(const xServer&) = delete;
    xServer& operator=(const xServer&) = delete;

    // The window's pixels on the screen, once every request the game made has been carried out.
    sf::Image shown(gameWindow& window);
    // Another program's window, opened over the game's and closed again: the part it covered
    // must be painted anew.
    void passOver(gameWindow& window);
    // Paints a rectangle of the window white from outside, as a stray program could, without
    // the exposure that tells the game: it shows until the game next draws or copies a frame
    // there. Inside the part `passOver` covers.
    void scribble(gameWindow& window);

private:
    struct connection;
    std::unique_ptr<connection> x;
};

// The frame as a full redraw gives it: `draw` on a picture of the window's size and view.
class fullRedraw {
public:
    sf::Image operator()(const gameWindow& window,
                         const std::function<void(sf::RenderTarget&)>& draw);

private:
    sf::RenderTexture target;
};

// Pixels whose colour differs, alpha aside (the window has none); -1 for pictures of two sizes.
int differingPixels(const sf::Image& a, const sf::Image& b);
