// Outlines of sets of board cells: the loops of corners around a block's squares, and their
// rounded, inset paths.
#include "outline.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// Turns a set of cells into closed loops of corners, then into rounded cairo subpaths. `outlineOf`
// collects the cell sides that face no neighbour as directed unit steps, chains them end to start
// into loops, and drops the corners where the heading does not change. `outlinePath` takes those
// loops, scales and insets them, and adds arcs at the turns. Both halves rely on one convention:
// the cells lie to the right of the direction of travel.
struct step {
    corner from, to;
};

// Keeps only the sign of each difference, so it serves unit steps and merged sides alike: (0,0) to
// (3,0) gives (1,0).
corner direction(corner from, corner to) {
    return {(to.x > from.x) - (to.x < from.x), (to.y > from.y) - (to.y < from.y)};
}

// With y pointing down, turning right from heading d gives (-d.y, d.x): the inside of a loop.
corner rightOf(corner d) {
    return {-d.y, d.x};
}

// Lower is preferred: hugging the cells on the right keeps corner-touching cells apart.
int turnRank(corner in, corner out) {
    if (out == rightOf(in)) {
        return 0;
    }
    if (out == in) {
        return 1;
    }
    return 2;
}

// Indices wrap round because the first corner can itself be straight: the loop of a hole two cells
// wide starts halfway along its top side. A row of two cells goes from 6 unit corners to 4.
outlineLoop withoutStraightCorners(const outlineLoop& unitCorners) {
    outlineLoop turns;
    const size_t n = unitCorners.size();
    for (size_t i = 0; i < n; ++i) {
        const corner previous = unitCorners[(i + n - 1) % n];
        const corner here = unitCorners[i];
        const corner next = unitCorners[(i + 1) % n];
        if (!(direction(previous, here) == direction(here, next))) {
            turns.push_back(here);
        }
    }
    return turns;
}

} // namespace

std::vector<outlineLoop> outlineOf(const std::vector<position>& cells) {
    // The set removes duplicates, and its (row, column) order is what makes the first loop start
    // at the topmost, then leftmost cell.
    std::set<std::pair<int, int>> rowMajor; // (row, column)
    for (const position& p : cells) {
        rowMajor.insert({p.y, p.x});
    }
    auto has = [&](int x, int y) { return rowMajor.count({y, x}) != 0; };

    // Every cell side without a neighbour, clockwise round its cell.
    std::vector<step> steps;
    for (const auto& [y, x] : rowMajor) {
        if (!has(x, y - 1)) {
            steps.push_back({{x, y}, {x + 1, y}});
        }
        if (!has(x + 1, y)) {
            steps.push_back({{x + 1, y}, {x + 1, y + 1}});
        }
        if (!has(x, y + 1)) {
            steps.push_back({{x + 1, y + 1}, {x, y + 1}});
        }
        if (!has(x - 1, y)) {
            steps.push_back({{x, y + 1}, {x, y}});
        }
    }
    // A multimap, because two sides start at the same point where two cells touch only diagonally.
    std::multimap<std::pair<int, int>, size_t> startingAt;
    for (size_t i = 0; i < steps.size(); ++i) {
        startingAt.insert({{steps[i].from.x, steps[i].from.y}, i});
    }

    std::vector<bool> used(steps.size(), false);
    std::vector<outlineLoop> loops;
    for (size_t first = 0; first < steps.size(); ++first) {
        if (used[first]) {
            continue;
        }
        outlineLoop unitCorners;
        size_t current = first;
        for (;;) {
            used[current] = true;
            unitCorners.push_back(steps[current].from);
            const corner heading = direction(steps[current].from, steps[current].to);
            const corner at = steps[current].to;
            size_t best = steps.size();
            auto [begin, end] = startingAt.equal_range({at.x, at.y});
            for (auto it = begin; it != end; ++it) {
                const size_t candidate = it->second;
                // The first step stays a candidate although used, since reaching it again is how
                // the loop closes.
                if (used[candidate] && candidate != first) {
                    continue;
                }
                const corner out = direction(steps[candidate].from, steps[candidate].to);
                // With cells (0,0) and (1,1), arriving at point (1,1) heading down, the side going
                // left ranks 0 and the one going right ranks 2, so the walk stays on cell (0,0).
                if (best == steps.size() ||
                    turnRank(heading, out) <
                        turnRank(heading, direction(steps[best].from, steps[best].to))) {
                    best = candidate;
                }
            }
            if (best == first || best == steps.size()) {
                break;
            }
            current = best;
        }
        loops.push_back(withoutStraightCorners(unitCorners));
    }
    return loops;
}

// Only adds to the path; the caller fills or strokes it. Holes run the opposite way, so cairo's
// default winding rule leaves them empty.
void outlinePath(cairo_t* cr, const std::vector<outlineLoop>& loops, double cellWidth,
                 double cellHeight, double inset, double outerRadius, double innerRadius) {
    // A cubic Bezier with handles of this fraction of the radius draws a quarter circle.
    const double handle = 0.5523;
    for (const outlineLoop& loop : loops) {
        const size_t n = loop.size();
        if (n < 4) {
            continue;
        }
        struct turn {
            double x, y;    // the inset corner
            corner in, out; // unit headings before and after it
            double radius;
        };
        std::vector<turn> turns(n);
        for (size_t i = 0; i < n; ++i) {
            const corner previous = loop[(i + n - 1) % n];
            const corner here = loop[i];
            const corner next = loop[(i + 1) % n];
            turn& t = turns[i];
            t.in = direction(previous, here);
            t.out = direction(here, next);
            const corner inwardIn = rightOf(t.in);
            const corner inwardOut = rightOf(t.out);
            // Adding both inward normals moves the corner by `inset` on each axis. For one cell 40
            // pixels square and an inset of 3, the top-left corner lands on (3,3) and the
            // top-right on (37,3).
            t.x = here.x * cellWidth + inset * (inwardIn.x + inwardOut.x);
            t.y = here.y * cellHeight + inset * (inwardIn.y + inwardOut.y);
            t.radius = t.out == inwardIn ? outerRadius : innerRadius;
        }
        for (size_t i = 0; i < n; ++i) {
            const turn& previous = turns[(i + n - 1) % n];
            const turn& next = turns[(i + 1) % n];
            const double before = std::hypot(turns[i].x - previous.x, turns[i].y - previous.y);
            const double after = std::hypot(next.x - turns[i].x, next.y - turns[i].y);
            // Needs every inset corner, hence the second pass. Half an edge is the most a corner
            // may take, so neighbouring arcs cannot overlap: a 10 pixel edge cuts a radius of 8 to
            // 5.
            turns[i].radius = std::max(0.0, std::min({turns[i].radius, before / 2, after / 2}));
        }
        cairo_new_sub_path(cr);
        const turn& start = turns[0];
        // Starts just past the arc of turn 0; the loop below ends with that arc, at k == n, and so
        // returns to this point.
        cairo_move_to(cr, start.x + start.radius * start.out.x,
                      start.y + start.radius * start.out.y);
        for (size_t k = 1; k <= n; ++k) {
            const turn& t = turns[k % n];
            const double ax = t.x - t.radius * t.in.x, ay = t.y - t.radius * t.in.y;
            const double bx = t.x + t.radius * t.out.x, by = t.y + t.radius * t.out.y;
            cairo_line_to(cr, ax, ay);
            const double h = handle * t.radius;
            cairo_curve_to(cr, ax + h * t.in.x, ay + h * t.in.y, bx - h * t.out.x, by - h * t.out.y,
                           bx, by);
        }
        cairo_close_path(cr);
    }
}
