// The signs on the packs' covers, and the medal they are struck on.
#include "emblems.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Solid shapes go clockwise on screen and holes the other way: with the winding rule,
// overlapping solids join and a hole cuts through the solid under it.
void polygon(cairo_t* cr, std::vector<std::pair<double, double>> points, double size,
             bool hole = false) {
    // Twice the signed area of the outline. As y grows downwards, a positive sum means clockwise
    // on screen: (0, 0), (1, 0), (1, 1), (0, 1) gives 2.
    double area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& [x0, y0] = points[i];
        const auto& [x1, y1] = points[(i + 1) % points.size()];
        area += x0 * y1 - x1 * y0;
    }
    // A solid listed anticlockwise or a hole listed clockwise is turned round, so callers may give
    // their points in either order.
    if ((area < 0) != hole) {
        std::reverse(points.begin(), points.end());
    }
    cairo_new_sub_path(cr);
    for (const auto& [x, y] : points) {
        cairo_line_to(cr, x * size, y * size);
    }
    cairo_close_path(cr);
}

void rectangle(cairo_t* cr, double x0, double y0, double x1, double y1, double size,
               bool hole = false) {
    polygon(cr, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, size, hole);
}

// With y pointing down, growing angles run clockwise, so a hole takes the negative arc.
void disc(cairo_t* cr, double x, double y, double r, double size, bool hole = false) {
    cairo_new_sub_path(cr);
    if (hole) {
        cairo_arc_negative(cr, x * size, y * size, r * size, 2 * M_PI, 0);
    } else {
        cairo_arc(cr, x * size, y * size, r * size, 0, 2 * M_PI);
    }
}

// A bar from one point to another, `width` wide, with square ends.
void bar(cairo_t* cr, double x0, double y0, double x1, double y1, double width, double size,
         bool hole = false) {
    // The two ends must differ, since the length is divided by below.
    const double length = std::hypot(x1 - x0, y1 - y0);
    // The bar's normal, scaled to half its width: from (0, 0) to (1, 0) with width 0.2 it is (0,
    // 0.1), which puts the corners at y 0.1 and -0.1.
    const double nx = -(y1 - y0) / length * width / 2, ny = (x1 - x0) / length * width / 2;
    polygon(cr, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}},
            size, hole);
}

void play(cairo_t* cr, double size) {
    polygon(cr, {{-0.55, -0.8}, {0.85, 0}, {-0.55, 0.8}}, size);
}

void plus(cairo_t* cr, double size) {
    polygon(cr,
            {{-0.25, -0.85},
             {0.25, -0.85},
             {0.25, -0.25},
             {0.85, -0.25},
             {0.85, 0.25},
             {0.25, 0.25},
             {0.25, 0.85},
             {-0.25, 0.85},
             {-0.25, 0.25},
             {-0.85, 0.25},
             {-0.85, -0.25},
             {-0.25, -0.25}},
            size);
}

void leaf(cairo_t* cr, double size) {
    cairo_new_sub_path(cr);
    // Drawn without polygon, so the direction is kept by hand: up the left side to the far tip,
    // then back down the right side, clockwise as a solid must be.
    cairo_move_to(cr, -0.7 * size, 0.7 * size);
    cairo_curve_to(cr, -0.9 * size, -0.3 * size, -0.2 * size, -0.85 * size, 0.8 * size,
                   -0.8 * size);
    cairo_curve_to(cr, 0.85 * size, 0.2 * size, 0.3 * size, 0.9 * size, -0.7 * size, 0.7 * size);
    cairo_close_path(cr);
    // The midrib cut out of the leaf, and the stem standing past its tip.
    bar(cr, -0.5, 0.5, 0.55, -0.55, 0.09, size, true);
    // The stem's inner end lies past the leaf's tip at (-0.7, 0.7), inside the leaf, so the two
    // solids join.
    bar(cr, -0.92, 0.92, -0.62, 0.62, 0.12, size);
}

void car(cairo_t* cr, double size) {
    polygon(cr,
            {{-0.9, 0.12},
             {-0.9, -0.12},
             {-0.55, -0.2},
             {-0.3, -0.55},
             {0.35, -0.55},
             {0.62, -0.2},
             {0.9, -0.12},
             {0.9, 0.12}},
            size);
    // Windows cut out of the cabin; wheels under the body, their hubs cut out.
    polygon(cr, {{-0.22, -0.44}, {0.0, -0.44}, {0.0, -0.22}, {-0.4, -0.22}}, size, true);
    polygon(cr, {{0.1, -0.44}, {0.3, -0.44}, {0.46, -0.22}, {0.1, -0.22}}, size, true);
    for (double x : {-0.5, 0.5}) {
        disc(cr, x, 0.38, 0.22, size);
        // The hub lies within the wheel, where the two opposite turns add up to zero and leave it
        // unfilled.
        disc(cr, x, 0.38, 0.08, size, true);
    }
}

void crown(cairo_t* cr, double size) {
    polygon(cr,
            {{-0.8, 0.45},
             {-0.85, -0.45},
             {-0.4, 0.0},
             {0, -0.6},
             {0.4, 0.0},
             {0.85, -0.45},
             {0.8, 0.45}},
            size);
    rectangle(cr, -0.8, 0.55, 0.8, 0.75, size);
    for (double x : {-0.85, 0.0, 0.85}) {
        // The middle spike is taller, so its ball sits higher. The balls clear their spikes by a
        // small gap: the middle one ends at -0.65 above a tip at -0.6.
        disc(cr, x, x == 0 ? -0.76 : -0.6, 0.11, size);
    }
}

void snowflake(cairo_t* cr, double size) {
    // Six arms with a pair of twigs each, as bars round the centre.
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3, c = std::cos(a), s = std::sin(a);
        // Turns a point given along and across the arm into the sign's own axes, so that one
        // description serves all six arms.
        auto at = [&](double along, double across) {
            return std::pair<double, double>{along * c - across * s, along * s + across * c};
        };
        const auto tip = at(0.9, 0);
        bar(cr, 0, 0, tip.first, tip.second, 0.14, size);
        for (double side : {-1.0, 1.0}) {
            // Each twig leaves the arm at 0.5 and goes 0.25 outwards and 0.25 aside, a slant of 45
            // degrees.
            const auto from = at(0.5, 0), to = at(0.75, side * 0.25);
            bar(cr, from.first, from.second, to.first, to.second, 0.11, size);
        }
    }
    disc(cr, 0, 0, 0.2, size);
}

// The snow cut stops just inside the slopes, leaving a thin solid edge: at y -0.3 the left slope
// is near x -0.40 and the cut starts at -0.38.
void mountain(cairo_t* cr, double size) {
    polygon(cr, {{-0.95, 0.7}, {-0.15, -0.75}, {0.25, -0.05}, {0.45, -0.35}, {0.95, 0.7}}, size);
    // The snow line, cut out under the big peak.
    polygon(cr,
            {{-0.38, -0.3},
             {-0.15, -0.62},
             {0.08, -0.3},
             {-0.02, -0.38},
             {-0.15, -0.25},
             {-0.27, -0.38}},
            size, true);
}

void cone(cairo_t* cr, double size) {
    polygon(cr, {{-0.15, -0.85}, {0.15, -0.85}, {0.55, 0.6}, {-0.55, 0.6}}, size);
    rectangle(cr, -0.85, 0.6, 0.85, 0.82, size);
    // Reflective bands cut across it.
    polygon(cr, {{-0.32, -0.2}, {0.32, -0.2}, {0.4, 0.02}, {-0.4, 0.02}}, size, true);
    polygon(cr, {{-0.47, 0.22}, {0.47, 0.22}, {0.53, 0.42}, {-0.53, 0.42}}, size, true);
}

void star(cairo_t* cr, double size) {
    cairo_new_sub_path(cr);
    for (int k = 0; k < 10; ++k) {
        // Even steps are points and odd ones notches, 36 degrees apart, starting straight up. The
        // angles grow, so the outline runs clockwise.
        const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 == 0 ? 0.92 : 0.4;
        // A five-pointed star reaches 0.92 above its centre but only about 0.74 below; the 0.06
        // moves it down to even this out.
        cairo_line_to(cr, r * std::cos(a) * size, (r * std::sin(a) + 0.06) * size);
    }
    cairo_close_path(cr);
}

void arrows(cairo_t* cr, double size) {
    // Four arrowheads round a cross, as a block that may go any way.
    rectangle(cr, -0.12, -0.55, 0.12, 0.55, size);
    // The crossbar comes in two halves that meet the upright at its sides, and each bar ends where
    // an arrowhead's base begins.
    rectangle(cr, -0.55, -0.12, -0.12, 0.12, size);
    rectangle(cr, 0.12, -0.12, 0.55, 0.12, size);
    polygon(cr, {{0, -0.95}, {0.35, -0.55}, {-0.35, -0.55}}, size);
    polygon(cr, {{0, 0.95}, {-0.35, 0.55}, {0.35, 0.55}}, size);
    polygon(cr, {{-0.95, 0}, {-0.55, -0.35}, {-0.55, 0.35}}, size);
    polygon(cr, {{0.95, 0}, {0.55, 0.35}, {0.55, -0.35}}, size);
}

void tower(cairo_t* cr, double size) {
    polygon(cr,
            {{-0.6, 0.85},
             {-0.5, -0.45},
             {-0.65, -0.45},
             {-0.65, -0.85},
             {-0.38, -0.85},
             {-0.38, -0.65},
             {-0.13, -0.65},
             {-0.13, -0.85},
             {0.13, -0.85},
             {0.13, -0.65},
             {0.38, -0.65},
             {0.38, -0.85},
             {0.65, -0.85},
             {0.65, -0.45},
             {0.5, -0.45},
             {0.6, 0.85}},
            size);
    // A door and a window, cut out: holes go round the other way.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.18 * size, 0.85 * size);
    cairo_line_to(cr, 0.18 * size, 0.45 * size);
    // Falling angles carry the arc from the right side over the top to the left. A plain cairo_arc
    // would sweep through the bottom instead and spoil the arch.
    cairo_arc_negative(cr, 0, 0.45 * size, 0.18 * size, 0, M_PI);
    cairo_line_to(cr, -0.18 * size, 0.85 * size);
    cairo_close_path(cr);
    rectangle(cr, -0.08, -0.25, 0.08, 0.05, size, true);
}

void flag(cairo_t* cr, double size) {
    rectangle(cr, -0.7, -0.9, -0.55, 0.9, size);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -0.55 * size, -0.85 * size);
    cairo_curve_to(cr, -0.2 * size, -1.0 * size, 0.2 * size, -0.6 * size, 0.85 * size, -0.8 * size);
    cairo_line_to(cr, 0.85 * size, 0.05 * size);
    // The lower edge is the upper one moved down by 0.85 and followed backwards, so the cloth
    // keeps its height along the wave and the outline stays clockwise.
    cairo_curve_to(cr, 0.2 * size, 0.25 * size, -0.2 * size, -0.15 * size, -0.55 * size,
                   0.0 * size);
    cairo_close_path(cr);
}

double luminance(rgb c) {
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

} // namespace

const std::vector<emblem>& emblems() {
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid.
    static const std::vector<emblem> table = {
        {"play", play},   {"plus", plus},           {"leaf", leaf},         {"car", car},
        {"crown", crown}, {"snowflake", snowflake}, {"mountain", mountain}, {"cone", cone},
        {"star", star},   {"arrows", arrows},       {"tower", tower},       {"flag", flag},
    };
    return table;
}

// The match is exact, including case. Names passed over are collected on the way, so when none
// fits the message already has the full list.
const emblem& emblemNamed(const std::string& name) {
    std::string known;
    for (const emblem& e : emblems()) {
        if (e.name == name) {
            return e;
        }
        known += std::string(known.empty() ? "" : ", ") + e.name;
    }
    throw std::runtime_error("unknown emblem \"" + name + "\"; the emblems are " + known);
}

// The save and restore give the caller back its transform, source and line width. The current path
// is not part of them, so it should be empty on entry: the first arc adds to it.
void paintMedal(cairo_t* cr, const emblem& sign, rgb colour, double cx, double cy, double radius) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_arc(cr, 1.5, 3, radius, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    // A rim lit from above round a face that dips into the medal.
    cairo_arc(cr, 0, 0, radius, 0, 2 * M_PI);
    // The fill keeps the circle, and the stroke below outlines it and then clears it.
    fillDown(cr, -radius, radius, lighter(colour, 0.5), darker(colour, 0.4));
    setColour(cr, darker(colour, 0.6));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    const double face = radius * 0.82;
    cairo_arc(cr, 0, 0, face, 0, 2 * M_PI);
    // The shading is the reverse of the rim's, dark above and light below, which makes the face
    // look hollow.
    fillDown(cr, -face, face, darker(colour, 0.12), lighter(colour, 0.18));
    // The face's circle is still the path after fillDown; left there, it would be filled together
    // with the sign.
    cairo_new_path(cr);

    // A pale medal gets a dark sign with a light lip, a dark one the opposite. A colour of (0.9,
    // 0.8, 0.2) weighs about 0.76 and counts as pale.
    const bool paleMedal = luminance(colour) > 0.5;
    const rgb ink = paleMedal ? darker(colour, 0.72) : lighter(colour, 0.88);
    const rgb lip = paleMedal ? lighter(colour, 0.6) : darker(colour, 0.6);
    // The sign's size comes to about 0.56 of the medal's radius: 100 gives a face of 82 and a sign
    // of about 55.8.
    const double size = face * 0.68;
    cairo_save(cr);
    cairo_translate(cr, 0, radius * 0.04);
    sign.shape(cr, size);
    // The path keeps the place it was drawn at, so undoing the shift here leaves the lip lowered.
    cairo_restore(cr);
    setColour(cr, lip, 0.8);
    cairo_fill(cr);
    // The fill cleared the path, so the shape is built again, now unshifted, and covers all of the
    // lip but its lower edges.
    sign.shape(cr, size);
    setColour(cr, ink);
    cairo_fill(cr);
    cairo_restore(cr);
}
