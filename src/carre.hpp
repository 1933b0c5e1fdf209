// A unit square of the board and a cell position.
#pragma once

#include <SFML/Graphics.hpp>
#include <cstddef>
#include <list>
#include <memory>
#include <optional>

// Where the board's batched drawing (blockAtlas) keeps a square's picture: a place in one of its
// shared textures. A copy of the square shows the same picture, so it may share the place.
struct atlasPlace {
    std::weak_ptr<const void> pages; // the textures that hold the picture; none yet
    std::size_t page = 0;
    unsigned left = 0; // the picture's top-left texel in that page
    unsigned top = 0;
    unsigned width = 0; // the picture's size when it was packed, which the square then shows
    unsigned height = 0;
    bool opaque = false; // every pixel of the picture: drawn without blending, it looks the same
};

class position {
public:
    position(int x, int y) : x(x), y(y) {}
    int x; // column
    int y; // row
};

// Board coordinates are pixels from the board's top-left corner, x right, y down.
class carre {
public:
    carre(int x, int y, int width, int height);

    void move(int dx, int dy);
    void savePosition();
    void comeBack();
    bool mouseOn(int mx, int my);
    // Cuts the square's own picture from the part of `source` under its current place.
    void chargerImg(const sf::Image& source);
    void draw(sf::RenderWindow& window);
    void align(int cellWidth, int cellHeight);
    void addPossibleEndPosition(position p);
    bool isGood();

    int x;
    int y;
    int width;
    int height;
    int savedX;
    int savedY;
    sf::Image img;
    // SFML 2.5 sprites draw textures, and even an empty sf::Texture opens a GL context: the
    // texture is made from `img` at the first draw, so loading and play run without a display.
    std::optional<sf::Texture> texture;
    sf::Sprite sprite;
    atlasPlace atlas; // forgotten by chargerImg, so that a new cut is packed again
    std::list<position> possibleEndPositions;
    int nbPossibleEndPositions;
};

bool isCollision(carre& a, carre& b);
// The same test on bare rectangles: left, top, width and height of each.
bool rectanglesOverlap(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh);
float carreAlignAux(int coord, int cell);
