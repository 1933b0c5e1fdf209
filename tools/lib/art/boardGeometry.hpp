// What the painters of a level share: the boxes of its cells, the parts of a block, and noise
// that is the same at every make, so that a fresh drawing matches the shipped one.
#pragma once

#include "canvas.hpp"
#include "carre.hpp"

#include <cstdint>
#include <vector>

struct levelScene;

struct box {
    double left, top, right, bottom;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
};

// The side every size of a picture is measured against: the shorter side of a cell.
double unit(const levelScene& s);
box cellBox(const levelScene& s, const position& p);
box boundsOf(const levelScene& s, const std::vector<position>& cells);
bool contains(const std::vector<position>& cells, int x, int y);
// Clips to the cells themselves, so nothing of a block spills into cells it does not cut.
void clipToCells(cairo_t* cr, const levelScene& s, const std::vector<position>& cells);
// The parts of a set of cells that touch side by side, each in the cells' order.
std::vector<std::vector<position>> partsOf(const std::vector<position>& cells);

// A small fast generator: a picture seeded from a cell's place draws that cell the same way.
class noise {
public:
    explicit noise(std::uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) {}
    noise(int x, int y, int salt)
        : noise(static_cast<std::uint32_t>(x) * 73856093u ^
                static_cast<std::uint32_t>(y) * 19349663u ^
                static_cast<std::uint32_t>(salt) * 83492791u) {}

    double next(); // in [0, 1)
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    std::uint32_t state;
};
