// Outlines of sets of board cells: the loops of corners around a block's squares, and their
// rounded, inset paths.
#pragma once

#include "carre.hpp"

#include <cairo.h>
#include <vector>

// A grid point in cells: corner (x, y) is the top-left corner of cell (x, y).
struct corner {
    int x, y;
};
inline bool operator==(corner a, corner b) {
    return a.x == b.x && a.y == b.y;
}

// Corners where the outline turns, in order. Each loop goes clockwise on screen (y down), so
// the cells lie on its right; a hole's loop therefore goes the other way.
using outlineLoop = std::vector<corner>;

// Cells given twice count once. Cells that touch only at a corner get separate loops, so two
// pieces never share an outline point. The first loop starts at the top-left corner of the
// topmost, then leftmost cell, heading right.
std::vector<outlineLoop> outlineOf(const std::vector<position>& cells);

// Adds the loops to the current path, moved `inset` pixels into the cells, with outer corners
// rounded by `outerRadius` and inner corners by `innerRadius` (both shrunk on short edges).
void outlinePath(cairo_t* cr, const std::vector<outlineLoop>& loops, double cellWidth,
                 double cellHeight, double inset, double outerRadius, double innerRadius);
