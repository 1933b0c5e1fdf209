// The block materials of the themes: the grain of each is seeded by the block, so a fresh make
// draws the same picture.
#include "bodyArt.hpp"

#include "texture.hpp"

#include <algorithm>

namespace {

// Clips to the current path and paints `pattern` over it; the caller draws the grain and
// restores.
void beginBody(cairo_t* cr, cairo_pattern_t* pattern) {
    // Saved before clipping, because a clip can only shrink until a restore. Each caller must end
    // with cairo_restore.
    cairo_save(cr);
    // Uses up the path, so grain drawn afterwards starts with an empty one.
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
}

// The gradient spans the height of the part's box. Both stops carry alpha, so a translucent block
// is equally translucent from top to bottom.
patternHandle downwards(const box& b, rgb top, rgb bottom, double alpha) {
    patternHandle p = linearGradient(0, b.top, 0, b.bottom);
    addStop(p.get(), 0, top, alpha);
    addStop(p.get(), 1, bottom, alpha);
    return p;
}

} // namespace

// Fills the current path directly: with no grain to hold inside the shape, it needs no clip or
// restore. The size and seed are unnamed because it does not use them.
void glossyBody(cairo_t* cr, const box& part, double, rgb colour, double alpha, std::uint32_t) {
    patternHandle body = downwards(part, lighter(colour, 0.28), darker(colour, 0.18), alpha);
    cairo_set_source(cr, body.get());
    cairo_fill(cr);
}

void matteSlateBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                    std::uint32_t seed) {
    patternHandle body = downwards(part, lighter(colour, 0.1), darker(colour, 0.25), alpha);
    beginBody(cr, body.get());
    noise n(seed);
    // Lines are at least 0.15 u apart, while their ends shift by at most 0.03 u, so neighbours
    // tilt a little but do not cross.
    for (double y = part.top + n.between(0.1, 0.3) * u; y < part.bottom;
         y += n.between(0.15, 0.3) * u) {
        cairo_move_to(cr, part.left, y + n.between(-0.03, 0.03) * u);
        cairo_line_to(cr, part.right, y + n.between(-0.03, 0.03) * u);
        // Scaling by alpha fades the lines together with the body when the block is translucent.
        setColour(cr, darker(colour, 0.4), 0.25 * alpha);
        cairo_set_line_width(cr, std::max(1.0, 0.018 * u));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void woodenBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed) {
    patternHandle body = downwards(part, lighter(colour, 0.16), darker(colour, 0.2), alpha);
    beginBody(cr, body.get());
    noise n(seed);
    // The grain runs along the block's longer side.
    const bool across = part.width() >= part.height();
    // The span is the side that the grain lines are spread over, the length the side they run
    // along.
    const double span = across ? part.height() : part.width();
    const double length = across ? part.width() : part.height();
    // Spacing is random but at least 0.03 u, so the loop ends for any u above zero. With u = 50
    // the first line lies 1 unit in and the next 1.5 to 3.5 further.
    for (double k = 0.02 * u; k < span; k += n.between(0.03, 0.07) * u) {
        if (across) {
            wavyLine(cr, part.left, part.top + k, length, true, n.between(0.005, 0.025) * u,
                     n.between(0.5, 1.5) * u, n.between(0, 6.28));
        } else {
            wavyLine(cr, part.left + k, part.top, length, false, n.between(0.005, 0.025) * u,
                     n.between(0.5, 1.5) * u, n.between(0, 6.28));
        }
        // About seven lines in ten are darker than the block, the others lighter.
        setColour(cr,
                  n.next() < 0.7 ? darker(colour, n.between(0.15, 0.4))
                                 : lighter(colour, n.between(0.1, 0.25)),
                  n.between(0.2, 0.45) * alpha);
        cairo_set_line_width(cr, n.between(0.008, 0.025) * u);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void frostedBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                 std::uint32_t seed) {
    patternHandle body = downwards(part, lighter(colour, 0.3), darker(colour, 0.15), alpha);
    beginBody(cr, body.get());
    // A band of light across the block, as on a cube of ice.
    patternHandle streak =
        linearGradient(part.left, part.top, part.left + 1.2 * u, part.top + 1.2 * u);
    // The outer stops are fully transparent, and the gradient continues them beyond its ends, so
    // only a diagonal band shows. It is brightest through the point 0.42 u right of and below the
    // part's top left corner, whatever the part's size.
    addStop(streak.get(), 0.25, {1, 1, 1}, 0);
    addStop(streak.get(), 0.35, {1, 1, 1}, 0.35 * alpha);
    addStop(streak.get(), 0.5, {1, 1, 1}, 0);
    cairo_set_source(cr, streak.get());
    cairo_paint(cr);
    noise n(seed);
    // The count is fixed, so a large part is speckled more thinly than a small one.
    paintSpeckle(cr, part, n, 12, 0.006 * u, 0.014 * u, lighter(colour, 0.5), {1, 1, 1},
                 0.35 * alpha);
    cairo_restore(cr);
}

void grainyBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed) {
    patternHandle body = downwards(part, lighter(colour, 0.16), darker(colour, 0.22), alpha);
    beginBody(cr, body.get());
    noise n(seed);
    // The count grows with the area, which keeps the density even: a part of 2 u by 1 u gets 60
    // grains. The division needs u above zero.
    const int grains = static_cast<int>(30 * part.width() * part.height() / (u * u));
    paintSpeckle(cr, part, n, grains, 0.006 * u, 0.014 * u, darker(colour, 0.35),
                 lighter(colour, 0.35), 0.45 * alpha);
    cairo_restore(cr);
}

// Runs from corner to corner, and the second light stop at 0.45 makes the sheen. As in glossyBody,
// a plain fill is enough because there is no grain.
void lacquerBody(cairo_t* cr, const box& part, double, rgb colour, double alpha, std::uint32_t) {
    patternHandle body = linearGradient(part.left, part.top, part.right, part.bottom);
    addStop(body.get(), 0, lighter(colour, 0.4), alpha);
    addStop(body.get(), 0.3, colour, alpha);
    addStop(body.get(), 0.45, lighter(colour, 0.25), alpha);
    addStop(body.get(), 0.7, darker(colour, 0.15), alpha);
    addStop(body.get(), 1, darker(colour, 0.35), alpha);
    cairo_set_source(cr, body.get());
    cairo_fill(cr);
}

void marbleBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed) {
    patternHandle body = downwards(part, lighter(colour, 0.24), darker(colour, 0.14), alpha);
    beginBody(cr, body.get());
    noise n(seed);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Chosen once for both veins, so they run in roughly the same direction.
    const double slope = n.between(-0.6, 0.6);
    for (int k = 0; k < 2; ++k) {
        const double y0 = n.between(part.top, part.bottom);
        // With a width of 100, u = 50 and a slope of 0.3, a vein starting at 20 ends between 35
        // and 65. An end may fall outside the part, where the clip cuts it off.
        const double y1 = y0 + slope * part.width() + n.between(-0.3, 0.3) * u;
        cairo_move_to(cr, part.left, y0);
        cairo_curve_to(cr, part.left + part.width() / 3, n.between(y0, y1) + 0.15 * u,
                       part.left + 2 * part.width() / 3, n.between(y0, y1) - 0.15 * u, part.right,
                       y1);
        // Stroking uses up the path, and rebuilding the curve would draw new random numbers. The
        // copy lets the same vein be stroked twice, first as a wide faint halo and then as a thin
        // line.
        cairo_path_t* vein = cairo_copy_path(cr);
        const double width = n.between(0.01, 0.022) * u;
        setColour(cr, lighter(colour, 0.6), 0.12 * alpha);
        cairo_set_line_width(cr, width * 6);
        cairo_stroke(cr);
        cairo_append_path(cr, vein);
        // The copy belongs to this function and can go once its points are back in the context.
        cairo_path_destroy(vein);
        setColour(cr, lighter(colour, 0.6), n.between(0.3, 0.5) * alpha);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}
