// The game's icon, drawn on a grid of 16 units, as pictures of each size and as SVG.
#include "iconArt.hpp"

#include "canvas.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Boxes and marks on the icon's grid of 16 units.
class painter {
public:
    painter(cairo_t* cr, double size, bool raster) : cr(cr), unit(size / 16), raster(raster) {}

    void box(double x, double y, double w, double h, double radius, rgb c) {
        path(x, y, w, h, radius);
        setColour(cr, c);
        cairo_fill(cr);
    }

    // An outline of at least one pixel, drawn inside the box.
    void frame(double x, double y, double w, double h, double radius, rgb c) {
        const double line = std::max(unit * 0.5, 1.0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        path(x, y, w, h, radius);
        const double inset = line / unit;
        path(x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(radius - inset, 0.0));
        setColour(cr, c);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }

    // A triangle pointing right, filling the box.
    void arrow(double x, double y, double w, double h, rgb c) {
        cairo_move_to(cr, at(x), at(y));
        cairo_line_to(cr, at(x + w), (at(y) + at(y + h)) / 2);
        cairo_line_to(cr, at(x), at(y + h));
        cairo_close_path(cr);
        setColour(cr, c);
        cairo_fill(cr);
    }

private:
    double at(double v) const { return raster ? std::round(v * unit) : v * unit; }

    void path(double x, double y, double w, double h, double radius) {
        const double x0 = at(x), y0 = at(y);
        roundedRectangle(cr, x0, y0, at(x + w) - x0, at(y + h) - y0, radius * unit);
    }

    cairo_t* cr;
    double unit;
    bool raster;
};

} // namespace

void paintIcon(cairo_t* cr, double size, bool raster) {
    const rgb stone{0.69, 0.66, 0.60}, floor{0.12, 0.15, 0.20}, cell{0.19, 0.23, 0.29},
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

void writeIcons(const std::string& dir) {
    namespace fs = std::filesystem;
    // Cairo numbers the surfaces of a process in the SVG it writes: drawn first, the file is the
    // same at every run.
    fs::create_directories(dir + "/scalable/apps");
    svgCanvas svg(dir + "/scalable/apps/quarn.svg", scalableIconSize, scalableIconSize);
    paintIcon(svg.cr(), scalableIconSize, false);
    svg.finish();
    for (int size : iconSizes) {
        const std::string apps =
            dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        fs::create_directories(apps);
        canvas c(size, size);
        paintIcon(c.cr(), size, true);
        c.savePng(apps + "/quarn.png");
    }
}
