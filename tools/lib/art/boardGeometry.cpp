// What the painters of a level share: the boxes of its cells, the parts of a block, and noise.
#include "boardGeometry.hpp"

#include "levelScene.hpp"

#include <algorithm>

// Turns cell coordinates into picture coordinates and answers questions about sets of cells: their
// bounds, membership, clip and connected parts. Cell (x, y) has its top left corner at x times
// sizex and y times sizey, with y growing downwards. The generator at the end is independent of
// the rest and keeps its whole state in one number.
double unit(const levelScene& s) {
    return std::min(s.sizex, s.sizey);
}

box cellBox(const levelScene& s, const position& p) {
    const double x = p.x * s.sizex, y = p.y * s.sizey;
    return {x, y, x + s.sizex, y + s.sizey};
}

box boundsOf(const levelScene& s, const std::vector<position>& cells) {
    // Starts inside out so that the first cell replaces all four sides; an empty list returns this
    // inverted box.
    box b{1e9, 1e9, -1e9, -1e9};
    for (const position& p : cells) {
        const box c = cellBox(s, p);
        b = {std::min(b.left, c.left), std::min(b.top, c.top), std::max(b.right, c.right),
             std::max(b.bottom, c.bottom)};
    }
    return b;
}

bool contains(const std::vector<position>& cells, int x, int y) {
    return std::any_of(cells.begin(), cells.end(),
                       [&](const position& c) { return c.x == x && c.y == y; });
}

void clipToCells(cairo_t* cr, const levelScene& s, const std::vector<position>& cells) {
    for (const position& p : cells) {
        cairo_rectangle(cr, p.x * s.sizex, p.y * s.sizey, s.sizex, s.sizey);
    }
    cairo_clip(cr);
}

std::vector<std::vector<position>> partsOf(const std::vector<position>& cells) {
    std::vector<int> partOf(cells.size(), -1);
    int parts = 0;
    for (std::size_t first = 0; first < cells.size(); ++first) {
        if (partOf[first] >= 0) {
            continue;
        }
        std::vector<std::size_t> open{first};
        partOf[first] = parts;
        while (!open.empty()) {
            const position here = cells[open.back()];
            open.pop_back();
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const int dx = std::abs(cells[i].x - here.x), dy = std::abs(cells[i].y - here.y);
                // Only side neighbours add up to 1. Cells (0,0) and (1,1) give 2, so they form
                // separate parts unless another cell links them.
                if (partOf[i] < 0 && dx + dy == 1) {
                    partOf[i] = parts;
                    open.push_back(i);
                }
            }
        }
        ++parts;
    }
    std::vector<std::vector<position>> result(static_cast<std::size_t>(parts));
    // Filling the parts in a second pass keeps the cells' order, which the search above does not
    // follow.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        result[static_cast<std::size_t>(partOf[i])].push_back(cells[i]);
    }
    return result;
}

double noise::next() {
    // xorshift32: plenty for texture, and the same on every machine; it never leaves 0.
    if (state == 0) {
        state = 1;
    }
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The upper 24 bits divided by 2 to the 24th stay below 1.
    return (state >> 8) / 16777216.0;
}
