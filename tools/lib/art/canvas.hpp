// Cairo drawing surfaces owned by value, and the small shapes every picture of the game uses.
#pragma once

#include <cairo.h>
#include <memory>
#include <string>

struct surfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct contextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct patternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using surfaceHandle = std::unique_ptr<cairo_surface_t, surfaceDeleter>;
using contextHandle = std::unique_ptr<cairo_t, contextDeleter>;
using patternHandle = std::unique_ptr<cairo_pattern_t, patternDeleter>;

// A transparent ARGB picture with its drawing context.
class canvas {
public:
    canvas(int width, int height);

    cairo_t* cr() const { return context.get(); }
    cairo_surface_t* surface() const { return pixels.get(); }
    // Writes a new file and renames it over `path`, never writing through a link there. Throws
    // std::runtime_error naming the file when it cannot be written.
    void savePng(const std::string& path) const;

private:
    surfaceHandle pixels;
    contextHandle context;
};

// A picture drawn as SVG into a file, which `finish` completes.
class svgCanvas {
public:
    svgCanvas(const std::string& path, double width, double height);

    cairo_t* cr() const { return context.get(); }
    // Throws std::runtime_error naming the file when it cannot be written.
    void finish();

private:
    std::string path;
    surfaceHandle surface;
    contextHandle context;
};

struct rgb {
    double r, g, b;
};

// `amount` 0 keeps the colour, 1 gives white (lighter) or black (darker).
rgb lighter(rgb c, double amount);
rgb darker(rgb c, double amount);
// A mark on `c` drawn away from the ground it stands out from: lighter by `lighten` when `c` is
// at least as bright as the ground, darker by `darken` when the ground is brighter.
rgb awayFrom(rgb ground, rgb c, double lighten, double darken);
void setColour(cairo_t* cr, rgb c, double alpha = 1.0);

patternHandle linearGradient(double x0, double y0, double x1, double y1);
patternHandle radialGradient(double x0, double y0, double r0, double x1, double y1, double r1);
void addStop(cairo_pattern_t* p, double offset, rgb c, double alpha = 1.0);

// Fills the current path with a gradient from `from` at `top` to `to` at `bottom`, keeping the
// path for an outline.
void fillDown(cairo_t* cr, double top, double bottom, rgb from, rgb to);

void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius);

// DejaVu Sans Bold at `size`, unhinted: the letters scale exactly with the picture, and every
// picture's text is set the same way, whatever was drawn before it in the process.
void boldFont(cairo_t* cr, double size);
