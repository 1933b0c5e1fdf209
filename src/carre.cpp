// Unit squares: their place, snapping, targets and the piece of picture they carry.
#include "carre.hpp"

#include <algorithm>

carre::carre(int x, int y, int width, int height)
    : x(x), y(y), width(width), height(height), savedX(x), savedY(y), nbPossibleEndPositions(0) {}

void carre::move(int dx, int dy) {
    x += dx;
    y += dy;
}

void carre::savePosition() {
    savedX = x;
    savedY = y;
}

void carre::comeBack() {
    x = savedX;
    y = savedY;
}

bool carre::mouseOn(int mx, int my) {
    return x < mx && mx < x + width && y < my && my < y + height;
}

void carre::chargerImg(const sf::Image& source) {
    texture.reset();
    atlas = atlasPlace();
    if (width <= 0 || height <= 0) {
        img = sf::Image();
        return;
    }
    img.create(static_cast<unsigned>(width), static_cast<unsigned>(height),
               sf::Color(255, 255, 255, 255));
    // sf::Image::copy neither clips a rectangle that runs past the source's right or bottom
    // edge nor keeps the place of one that starts left of or above it, and it takes an empty
    // rectangle for the whole source: only the part of the square over the source is copied.
    long long left = std::max<long long>(x, 0);
    long long top = std::max<long long>(y, 0);
    long long right = std::min<long long>(static_cast<long long>(x) + width, source.getSize().x);
    long long bottom = std::min<long long>(static_cast<long long>(y) + height, source.getSize().y);
    if (left >= right || top >= bottom)
        return;
    img.copy(source, static_cast<unsigned>(left - x), static_cast<unsigned>(top - y),
             sf::IntRect(static_cast<int>(left), static_cast<int>(top),
                         static_cast<int>(right - left), static_cast<int>(bottom - top)),
             false);
}

void carre::draw(sf::RenderWindow& window) {
    if (!texture) {
        // Drawn pixel for pixel; a square without picture draws nothing.
        texture.emplace();
        texture->setSmooth(false);
        if (img.getSize().x > 0 && img.getSize().y > 0 && texture->loadFromImage(img))
            sprite.setTexture(*texture, true);
    }
    sprite.setPosition(static_cast<float>(x), static_cast<float>(y));
    window.draw(sprite);
}

void carre::align(int cellWidth, int cellHeight) {
    x = static_cast<int>(carreAlignAux(x, cellWidth));
    y = static_cast<int>(carreAlignAux(y, cellHeight));
}

void carre::addPossibleEndPosition(position p) {
    possibleEndPositions.push_back(p);
    nbPossibleEndPositions++;
}

bool carre::isGood() {
    if (nbPossibleEndPositions == 0)
        return true;
    for (const position& p : possibleEndPositions) {
        if (static_cast<long long>(p.x) * width == x && static_cast<long long>(p.y) * height == y)
            return true;
    }
    return false;
}

bool isCollision(carre& a, carre& b) {
    return rectanglesOverlap(a.x, a.y, a.width, a.height, b.x, b.y, b.width, b.height);
}

bool rectanglesOverlap(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
    return ax < bx + bw && ax + aw > bx && ay < by + bh && ay + ah > by;
}

float carreAlignAux(int coord, int cell) {
    if (cell <= 0)
        return static_cast<float>(coord);
    if (coord >= 0) {
        float q = static_cast<float>(coord) / static_cast<float>(cell);
        int e = coord / cell;
        if (q - static_cast<float>(e) > 0.5f)
            return static_cast<float>(cell * (e + 1));
        return static_cast<float>(cell * e);
    }
    // Below zero, truncation would move every coordinate toward zero and could fold two
    // squares of one block onto one cell. The floor remainder gives every square standing
    // whole cells apart the same correction, onto a cell boundary; a half still goes down.
    long long c = coord;
    long long r = c % cell;
    if (r < 0)
        r += cell;
    long long snapped = 2 * r > cell ? c - r + cell : c - r;
    return static_cast<float>(snapped);
}
