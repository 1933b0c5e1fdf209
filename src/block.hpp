// A rigid group of squares with its movement rule and collision group.
#pragma once

#include "carre.hpp"

#include <SFML/Graphics.hpp>
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

// Which way a block may move (`block::direction`); any other value moves any way.
constexpr int anyDirection = 0;
constexpr int horizontalOnly = 1;
constexpr int verticalOnly = 2;

// Whether a block of that direction may take the step (dx, dy).
inline bool allowsMove(int direction, int dx, int dy) {
    return !(direction == horizontalOnly && dy != 0) && !(direction == verticalOnly && dx != 0);
}

class block {
public:
    block();

    void setMovable(bool m);
    void setDirection(int d);
    void setSolidity(int s);
    void addCarre(carre& c);
    bool mouseOn(int mx, int my);
    void chargerImg(const sf::Image& source);
    void move(int dx, int dy);
    void savePosition();
    void comeBack();
    void align(int cellWidth, int cellHeight);
    void draw(sf::RenderWindow& window);
    bool isGood();

    bool movable;
    int direction; // anyDirection, horizontalOnly or verticalOnly
    int solidity;  // 0 collides with all; equal non-zero values pass through each other
    std::list<carre> carres;
};

// Blocks of one non-zero solidity pass through each other.
inline bool passThrough(int solidityA, int solidityB) {
    return solidityA != 0 && solidityA == solidityB;
}

bool isCollision(block& a, block& b);

// Where the atlas puts a picture: in which page, and at which texel its top-left corner goes.
struct shelfPlace {
    std::size_t page;
    unsigned left; // inside the picture's one-texel frame; 0 on a page of its own
    unsigned top;
    bool framed; // false for a picture too large to share a page, which has one to itself
};

struct shelfLayout {
    std::vector<shelfPlace> places;  // one a picture, in the pictures' order
    std::vector<sf::Vector2u> pages; // the size of each page
};

// Lays pictures of these sizes out in pages of at most `most` texels a side: shelves of framed
// pictures from left to right, then downwards, the pages in the pictures' order, a new page when
// one is full. Shared pages are as wide as the widest framed picture or as the side of a square
// holding them all, whichever is more, within `most`.
shelfLayout layOutShelves(const std::vector<sf::Vector2u>& pictures, unsigned most);

// Adds the two triangles of a rectangle showing the texels from `texel` on.
void addQuad(std::vector<sf::Vertex>& vertices, const sf::IntRect& place, sf::Vector2f texel,
             sf::Color colour = sf::Color::White);

// A part of the board to draw again: the tiles of `tile` pixels a side under the rectangles
// marked, as runs of tiles along each row of tiles. Board pixels; nothing outside the board.
// Kept from frame to frame for its room.
class boardRegion {
public:
    static constexpr int tile = 16;

    // Empties it, for a board of that size.
    void reset(int boardWidth, int boardHeight);
    void mark(int x, int y, int width, int height);
    // Tells that an opaque picture is drawn over the rectangle: what lies under it there is
    // hidden.
    void hide(int x, int y, int width, int height);
    bool empty() const { return marked.empty(); }
    // The runs of marked tiles, one rectangle each, cut to the board; they do not overlap. And
    // the runs of those tiles not wholly hidden.
    const std::vector<sf::IntRect>& rectangles();
    const std::vector<sf::IntRect>& unhiddenRectangles();
    // The smallest rectangle holding them.
    sf::IntRect bounds() const;
    // Whether every pixel of the rectangle, cut to the board, lies in a marked tile; whether
    // one of them does.
    bool covers(int x, int y, int width, int height) const;
    bool touches(int x, int y, int width, int height) const;
    // Calls f with each part of the rectangle that lies in the region: the whole rectangle when
    // the region covers it.
    template <class visit> void forPartsOf(int x, int y, int w, int h, visit&& f) {
        if (!touches(x, y, w, h))
            return;
        if (covers(x, y, w, h)) {
            f(sf::IntRect(x, y, w, h));
            return;
        }
        const sf::IntRect whole(x, y, w, h);
        for (const sf::IntRect& run : rectangles()) {
            sf::IntRect part;
            if (whole.intersects(run, part))
                f(part);
        }
    }

private:
    // The tiles under the rectangle cut to the board, as first and last column and row; false
    // when it misses the board.
    bool tilesUnder(int x, int y, int w, int h, int& left, int& top, int& right, int& bottom) const;
    // Whether a tile under the rectangle, cut to the board, is marked (or, unless `marking`, is
    // not).
    bool anyTileUnder(int x, int y, int w, int h, bool marking) const;
    // The runs of the marked tiles that `keep` keeps.
    template <class keep> void makeRuns(std::vector<sf::IntRect>& into, keep&& kept) const;

    int width = 0, height = 0, columns = 0, rows = 0;
    std::vector<int> slot;   // of each tile: its place in `marked`, or -1
    std::vector<int> marked; // the tiles marked, in the order marked
    // Of each marked tile, row by row, the pixels hidden, one bit each.
    std::vector<std::array<std::uint16_t, tile>> hidden;
    std::vector<sf::IntRect> runs, unhiddenRuns;
    bool runsMade = false;
};

// Draws whole lists of blocks as block::draw does, in a few draw calls: the squares' pictures are
// packed, each with a border of its own edge pixels, into shared textures (pages), and each
// page's squares go out as one vertex array. Squares whose pictures are alike share one place:
// a board of plain squares takes one small page, where the largest one took a page of 300 MB
// and a copy of it while it was made. The pixels are the same at the board's own scale and
// at whole scales; elsewhere a pixel whose centre falls on the edge between two texels may take
// the other one, as rounding decides. A square is packed the first time it is drawn after
// chargerImg; then its picture travels with it like its sprite's. Nothing touches the graphics
// library before the first draw.
class blockAtlas {
public:
    // Pages of at most `pageSide` texels a side; 0 takes the largest texture the library offers.
    explicit blockAtlas(unsigned pageSide = 0);

    void draw(sf::RenderTarget& target, std::list<block>& blocks);
    // Draws only what of the squares lies in the region, as `draw` would draw it there, when
    // the target shows the board pixel for pixel. False, drawing nothing, when a square has not
    // been packed since its picture was cut: then only a whole `draw` shows it.
    bool drawWithin(sf::RenderTarget& target, std::list<block>& blocks, boardRegion& region);

private:
    // Packs the pictures of every square that the blocks draw, in drawing order.
    void pack(std::list<block>& blocks);
    // Gives false, drawing nothing, when a square to draw is not in the pages.
    bool drawPacked(sf::RenderTarget& target, std::list<block>& blocks, boardRegion* region);

    unsigned pageSide;
    std::shared_ptr<std::vector<sf::Texture>> pages;
    std::vector<sf::Vertex> vertices; // kept between frames for its room
};
