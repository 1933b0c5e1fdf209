// Cairo drawing surfaces owned by value, and the small shapes every picture of the game uses.
#include "canvas.hpp"

#include "checkedFile.hpp"

#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

// Wraps Cairo surfaces and contexts in owning handles and supplies the colour, gradient, path and
// font helpers that painters share. A canvas draws into memory and is checked when made, while an
// svgCanvas draws towards its file and reports failure only in finish, after which its context is
// gone. The helpers work on the current state of the context they are given: some set its source
// or font, and roundedRectangle only adds to the path, leaving the fill or stroke to the caller.
canvas::canvas(int width, int height)
    : pixels(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(pixels.get())) {
    // Cairo hands back an object in an error state rather than null, so a bad size shows only in
    // the status.
    if (cairo_surface_status(pixels.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    }
}

namespace {

// Cairo calls this for each chunk of the PNG as it is encoded; the closure pointer is the string
// being built.
cairo_status_t appendBytes(void* bytes, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(bytes)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// Encoded in memory, then put in place by a rename: a picture at the name that is a link to a
// file elsewhere is replaced, and the file it led to is left alone.
void canvas::savePng(const std::string& path) const {
    cairo_surface_flush(pixels.get());
    std::string png;
    // The test stops at a failed encoding, so the file is replaced only with a complete picture.
    if (cairo_surface_write_to_png_stream(pixels.get(), appendBytes, &png) !=
            CAIRO_STATUS_SUCCESS ||
        replaceFile(path, png) != replaceStatus::replaced) {
        throw std::runtime_error("cannot write " + path);
    }
}

svgCanvas::svgCanvas(const std::string& path, double width, double height)
    : path(path), surface(cairo_svg_surface_create(path.c_str(), width, height)),
      context(cairo_create(surface.get())) {
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
}

void svgCanvas::finish() {
    // The context goes first, as no drawing may follow the end of the surface; cr() gives null
    // from here on.
    context.reset();
    // Finishing writes out what is still pending, so the status is read after it.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Each channel goes that share of its way to 1: 0.4 with an amount of 0.5 becomes 0.7.
rgb lighter(rgb c, double amount) {
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount};
}

rgb darker(rgb c, double amount) {
    return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount)};
}

rgb awayFrom(rgb ground, rgb c, double lighten, double darken) {
    const auto brightness = [](rgb x) { return 0.2126 * x.r + 0.7152 * x.g + 0.0722 * x.b; };
    return brightness(ground) > brightness(c) ? darker(c, darken) : lighter(c, lighten);
}

void setColour(cairo_t* cr, rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

patternHandle linearGradient(double x0, double y0, double x1, double y1) {
    return patternHandle(cairo_pattern_create_linear(x0, y0, x1, y1));
}

patternHandle radialGradient(double x0, double y0, double r0, double x1, double y1, double r1) {
    return patternHandle(cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1));
}

void addStop(cairo_pattern_t* p, double offset, rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

void fillDown(cairo_t* cr, double top, double bottom, rgb from, rgb to) {
    patternHandle shade = linearGradient(0, top, 0, bottom);
    addStop(shade.get(), 0, from);
    addStop(shade.get(), 1, to);
    // The context takes its own reference to the pattern, so the handle may let go at the end of
    // the function.
    cairo_set_source(cr, shade.get());
    cairo_fill_preserve(cr);
}

void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A radius too large for the box is cut to half its shorter side: 10 x 4 with radius 5 gets 2,
    // a pill shape.
    const double r = std::min({radius, w / 2, h / 2});
    // Without a new sub-path, a line would join the previous current point to the first corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void boldFont(cairo_t* cr, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_size(cr, size);
}
