// Draws the game's icon, a small board with blocks beside an empty target cell, as PNG or SVG.
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct surfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct contextCloser {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using surface = std::unique_ptr<cairo_surface_t, surfaceCloser>;
using context = std::unique_ptr<cairo_t, contextCloser>;

struct colour {
    double r, g, b;
};

// The picture is laid out on a grid of 16 units; a raster picture snaps every edge to whole
// pixels so that the small sizes stay crisp instead of blurring each edge over two pixels.
class painter {
public:
    painter(cairo_t* cr, double size, bool raster) : cr(cr), unit(size / 16), raster(raster) {}

    void box(double x, double y, double w, double h, double radius, colour c) {
        path(x, y, w, h, radius);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_fill(cr);
    }

    // An outline of at least one pixel, drawn inside the box.
    void frame(double x, double y, double w, double h, double radius, colour c) {
        double line = std::max(unit * 0.5, 1.0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        path(x, y, w, h, radius);
        double inset = line / unit;
        path(x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(radius - inset, 0.0));
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }

    // A triangle pointing right, filling the box.
    void arrow(double x, double y, double w, double h, colour c) {
        cairo_move_to(cr, at(x), at(y));
        cairo_line_to(cr, at(x + w), (at(y) + at(y + h)) / 2);
        cairo_line_to(cr, at(x), at(y + h));
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_fill(cr);
    }

private:
    double at(double v) const { return raster ? std::round(v * unit) : v * unit; }

    void path(double x, double y, double w, double h, double radius) {
        double x0 = at(x), y0 = at(y), x1 = at(x + w), y1 = at(y + h);
        double r = std::min(radius * unit, (x1 - x0) / 2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
        cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }

    cairo_t* cr;
    double unit;
    bool raster;
};

void drawIcon(cairo_t* cr, double size, bool raster) {
    const colour stone{0.69, 0.66, 0.60}, floor{0.12, 0.15, 0.20}, cell{0.19, 0.23, 0.29},
        red{0.85, 0.24, 0.24}, dimRed{0.36, 0.17, 0.20}, orange{0.93, 0.64, 0.19},
        blue{0.30, 0.52, 0.85}, grey{0.55, 0.60, 0.64};
    painter p(cr, size, raster);
    // A stone rim one unit wide around a 3 x 3 floor of cells 4 units wide, one unit apart, so
    // that at 16 pixels every edge falls on a pixel edge.
    p.box(0, 0, 16, 16, 3, stone);
    p.box(1, 1, 14, 14, 2, floor);
    auto cellAt = [](int i) { return 1.0 + i * 5; };
    const double side = 4;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            p.box(cellAt(col), cellAt(row), side, side, 0.75, cell);
        }
    }
    const double wide = cellAt(1) + side - cellAt(0);
    p.box(cellAt(0), cellAt(0), wide, side, 0.75, orange);
    p.box(cellAt(0), cellAt(1), side, side, 0.75, red);
    p.arrow(cellAt(1) + 1.25, cellAt(1) + 0.75, 2, 2.5, grey);
    p.box(cellAt(2), cellAt(1), side, side, 0.75, dimRed);
    p.frame(cellAt(2), cellAt(1), side, side, 0.75, red);
    p.box(cellAt(1), cellAt(2), wide, side, 0.75, blue);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png|OUTPUT.svg\n", argv[0]);
        return 2;
    }
    const double size = std::atof(argv[1]);
    const std::string out = argv[2];
    const bool svg = endsWith(out, ".svg");
    if (size < 16 || (!svg && !endsWith(out, ".png"))) {
        std::fprintf(stderr, "%s: a size of at least 16 and a .png or .svg output\n", argv[0]);
        return 2;
    }
    cairo_status_t status;
    if (svg) {
        surface target(cairo_svg_surface_create(out.c_str(), size, size));
        cairo_svg_surface_set_document_unit(target.get(), CAIRO_SVG_UNIT_PX);
        drawIcon(context(cairo_create(target.get())).get(), size, false);
        cairo_surface_finish(target.get());
        status = cairo_surface_status(target.get());
    } else {
        const int side = static_cast<int>(size);
        surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
        drawIcon(context(cairo_create(target.get())).get(), size, true);
        status = cairo_surface_write_to_png(target.get(), out.c_str());
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], out.c_str(), cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
