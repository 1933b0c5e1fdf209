// The marks the materials are made of, each drawn from noise seeded by a place.
#include "texture.hpp"

#include "levelScene.hpp"

#include <algorithm>
#include <cmath>

// A tone a little lighter or darker than `c`, by up to `spread`.
rgb varied(rgb c, noise& n, double spread) {
    const double v = n.between(-spread, spread);
    return v >= 0 ? lighter(c, v) : darker(c, -v);
}

// Veins through a stone: long lines that drift one way across the whole board, each a fine
// core in a faint halo, some with a branch.
void paintVeins(cairo_t* cr, const levelScene& s, int salt, rgb colour, double alpha,
                double density) {
    const double u = unit(s);
    noise n(salt, 0, 31);
    const double drift = n.between(0.3, 0.8);
    const int count = static_cast<int>(density * (s.casex + s.casey)) + 2;
    for (int i = 0; i < count; ++i) {
        double x = n.between(-0.2, 0.9) * s.width(), y = n.between(-0.2, 0.9) * s.height();
        double angle = drift + n.between(-0.4, 0.4);
        const double width = n.between(0.008, 0.03) * u, strength = n.between(0.4, 1) * alpha;
        const int segments = static_cast<int>(n.between(4, 10));
        cairo_move_to(cr, x, y);
        for (int k = 0; k < segments; ++k) {
            const double length = n.between(0.5, 1.1) * u;
            const double bend = n.between(-0.25, 0.25) * length;
            angle += n.between(-0.35, 0.35);
            const double nx = x + length * std::cos(angle), ny = y + length * std::sin(angle);
            const double px = -std::sin(angle) * bend, py = std::cos(angle) * bend;
            cairo_curve_to(cr, x + (nx - x) / 3 + px, y + (ny - y) / 3 + py,
                           x + 2 * (nx - x) / 3 - px, y + 2 * (ny - y) / 3 - py, nx, ny);
            if (n.next() < 0.15) {
                const double branch = angle + (n.next() < 0.5 ? -1 : 1) * n.between(0.5, 1);
                const double bl = n.between(0.3, 0.7) * u;
                cairo_line_to(cr, nx + bl * std::cos(branch), ny + bl * std::sin(branch));
                cairo_move_to(cr, nx, ny);
            }
            x = nx;
            y = ny;
        }
        cairo_path_t* vein = cairo_copy_path(cr);
        setColour(cr, colour, strength * 0.12);
        cairo_set_line_width(cr, width * 7);
        cairo_stroke(cr);
        cairo_append_path(cr, vein);
        cairo_path_destroy(vein);
        setColour(cr, colour, strength);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
}

// A line across `length` that wanders a little, as grain and ripples do.
void wavyLine(cairo_t* cr, double x0, double y0, double length, bool horizontal, double amplitude,
              double wave, double phase) {
    const double step = std::max(2.0, wave / 6);
    for (double t = 0; t <= length + step; t += step) {
        const double off = amplitude * std::sin(t / wave + phase) +
                           0.35 * amplitude * std::sin(t / (wave * 0.37) + 2 * phase);
        const double x = horizontal ? x0 + t : x0 + off, y = horizontal ? y0 + off : y0 + t;
        if (t == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
}

void paintSpeckle(cairo_t* cr, const box& b, noise& n, int count, double smallest, double largest,
                  rgb dark, rgb light, double alpha) {
    for (int i = 0; i < count; ++i) {
        const double x = n.between(b.left, b.right), y = n.between(b.top, b.bottom);
        const double r = n.between(smallest, largest);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        setColour(cr, n.next() < 0.5 ? dark : light, alpha);
        cairo_fill(cr);
    }
}
