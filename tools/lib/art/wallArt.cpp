// The walls of the themes, each painted over the walls' outline. Every random-looking detail
// comes from a cell's place, so a fresh make draws the same picture.
#include "wallArt.hpp"

#include "levelScene.hpp"
#include "outline.hpp"
#include "texture.hpp"

#include <algorithm>
#include <cmath>

namespace {

void wallPath(cairo_t* cr, const levelScene& s, const std::vector<outlineLoop>& loops, double inset,
              double outerRadius, double innerRadius) {
    outlinePath(cr, loops, s.sizex, s.sizey, inset, outerRadius, innerRadius);
}

// Clips to the walls' outline and paints `base` over them; the caller draws the material and
// restores.
void beginWall(cairo_t* cr, const levelScene& s, const std::vector<outlineLoop>& loops,
               double inset, double outerRadius, double innerRadius, rgb base) {
    cairo_save(cr);
    wallPath(cr, s, loops, inset, outerRadius, innerRadius);
    cairo_clip(cr);
    setColour(cr, base);
    cairo_paint(cr);
}

// The walls' shadow on the floor beside them.
void paintWallShadow(cairo_t* cr, const levelScene& s, const std::vector<outlineLoop>& loops,
                     double dx, double dy, rgb colour, double alpha, double radius) {
    cairo_save(cr);
    cairo_translate(cr, dx, dy);
    wallPath(cr, s, loops, 0, radius, 0);
    setColour(cr, colour, alpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A shape's raised edges: a light band inside its top and left sides, a dark one inside its
// bottom and right, each `band` wide and fading away from the edge. The current clip should be
// the shape.
void paintBevel(cairo_t* cr, const levelScene& s, const std::vector<outlineLoop>& loops,
                double radius, double band, rgb light, double lightAlpha, rgb dark,
                double darkAlpha) {
    for (const double part : {1.0, 0.5}) {
        cairo_set_line_width(cr, band * 2 * part);
        for (const double side : {1.0, -1.0}) {
            cairo_save(cr);
            cairo_translate(cr, side * band * part, side * band * part);
            wallPath(cr, s, loops, 0, radius, 0);
            setColour(cr, side > 0 ? light : dark, (side > 0 ? lightAlpha : darkAlpha) / 2);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    }
}

// A stone's rim: lit at the top left, shaded at the bottom right, fading in between.
void strokeRim(cairo_t* cr, double x, double y, double w, double h, rgb c, double width,
               double alpha) {
    patternHandle rim = linearGradient(x, y, x + w, y + h);
    addStop(rim.get(), 0, lighter(c, 0.6), alpha);
    addStop(rim.get(), 0.5, c, 0.0);
    addStop(rim.get(), 1, darker(c, 0.6), alpha);
    cairo_set_source(cr, rim.get());
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

} // namespace

void stoneWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb stone = t.colours.wall;
    // Mortar under the whole wall, then one bevelled stone per cell.
    wallPath(cr, s, outlineOf(cells), 0, 0.1 * u, 0);
    setColour(cr, darker(stone, 0.55));
    cairo_fill(cr);
    for (const position& p : cells) {
        const double x = p.x * s.sizex + 1.5, y = p.y * s.sizey + 1.5;
        const double w = s.sizex - 3, h = s.sizey - 3;
        patternHandle face = linearGradient(x, y, x + w * 0.4, y + h);
        addStop(face.get(), 0, lighter(stone, 0.22));
        addStop(face.get(), 1, darker(stone, 0.18));
        roundedRectangle(cr, x, y, w, h, 0.12 * u);
        cairo_set_source(cr, face.get());
        cairo_fill_preserve(cr);
        strokeRim(cr, x, y, w, h, stone, std::max(1.0, 0.05 * u), 0.9);
    }
}

void slateWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb slate = t.colours.wall;
    wallPath(cr, s, outlineOf(cells), 0, 0.06 * u, 0);
    setColour(cr, darker(slate, 0.65));
    cairo_fill(cr);
    for (const position& p : cells) {
        noise n(p.x, p.y, 2);
        const box c = cellBox(s, p);
        const double x = c.left + 1.5, y = c.top + 1.5, w = c.width() - 3, h = c.height() - 3;
        cairo_save(cr);
        roundedRectangle(cr, x, y, w, h, 0.05 * u);
        cairo_clip(cr);
        setColour(cr, slate);
        cairo_paint(cr);
        // Layers of split stone, each a shade of its own under a lit broken edge.
        for (double top = y + n.between(0.1, 0.25) * h; top < y + h - 0.08 * h;
             top += n.between(0.18, 0.32) * h) {
            const double left = top + n.between(-0.05, 0.05) * u;
            const double right = top + n.between(-0.05, 0.05) * u;
            const double middle = (left + right) / 2 + n.between(-0.02, 0.02) * u;
            const auto edge = [&](double down) {
                cairo_move_to(cr, x, left + down);
                cairo_line_to(cr, x + w * 0.5, middle + down);
                cairo_line_to(cr, x + w, right + down);
            };
            edge(0);
            cairo_line_to(cr, x + w, y + h);
            cairo_line_to(cr, x, y + h);
            cairo_close_path(cr);
            setColour(cr, varied(slate, n, 0.09));
            cairo_fill(cr);
            edge(0);
            setColour(cr, darker(slate, 0.6), 0.7);
            cairo_set_line_width(cr, std::max(1.0, 0.025 * u));
            cairo_stroke(cr);
            edge(0.03 * u);
            setColour(cr, lighter(slate, 0.4), 0.25);
            cairo_set_line_width(cr, std::max(1.0, 0.015 * u));
            cairo_stroke(cr);
        }
        patternHandle light = linearGradient(x, y, x + w, y + h);
        addStop(light.get(), 0, {1, 1, 1}, 0.12);
        addStop(light.get(), 1, {0, 0, 0}, 0.25);
        cairo_set_source(cr, light.get());
        cairo_paint(cr);
        cairo_restore(cr);
        roundedRectangle(cr, x, y, w, h, 0.05 * u);
        strokeRim(cr, x, y, w, h, slate, std::max(1.0, 0.04 * u), 0.8);
    }
}

void hedgeWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb hedge = t.colours.wall;
    const std::vector<outlineLoop> loops = outlineOf(cells);
    paintWallShadow(cr, s, loops, 0.05 * u, 0.09 * u, {0, 0.08, 0}, 0.4, 0.25 * u);
    beginWall(cr, s, loops, 0.02 * u, 0.25 * u, 0.08 * u, darker(hedge, 0.4));
    // Small leaves in layers, the lighter ones last and higher up, as light falls on the top
    // of a clipped bush.
    for (int layer = 0; layer < 3; ++layer) {
        for (const position& p : cells) {
            noise n(p.x, p.y, 4 + 10 * layer);
            const box c = cellBox(s, p);
            for (int i = 0; i < 45; ++i) {
                const double lx = n.between(c.left - 0.04 * u, c.right + 0.04 * u);
                const double ly = n.between(c.top - 0.04 * u, c.bottom + 0.04 * u);
                const double r = n.between(0.035, 0.065) * u;
                const double lift = 0.25 * layer + 0.2 * (c.bottom - ly) / c.height();
                const rgb tone = lift > 0.35 ? lighter(hedge, n.between(0, lift - 0.2))
                                             : darker(hedge, n.between(0, 0.5 - lift));
                cairo_save(cr);
                cairo_translate(cr, lx, ly);
                cairo_rotate(cr, n.between(0, M_PI));
                cairo_scale(cr, 1, 0.55);
                cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
                cairo_restore(cr);
                setColour(cr, tone);
                cairo_fill(cr);
            }
        }
    }
    paintBevel(cr, s, loops, 0.25 * u, 0.1 * u, {0.9, 1, 0.7}, 0.14, {0, 0.05, 0}, 0.35);
    cairo_restore(cr);
}

void trayWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb wood = t.colours.wall;
    const std::vector<outlineLoop> loops = outlineOf(cells);
    paintWallShadow(cr, s, loops, 0.05 * u, 0.08 * u, {0.1, 0.04, 0}, 0.45, 0.06 * u);
    beginWall(cr, s, loops, 0, 0.06 * u, 0, wood);
    // The grain runs along each rail of the frame: across a cell with walls on its sides,
    // down one without. Lines are placed by the board's coordinates, so a rail's grain goes on.
    for (const position& p : cells) {
        const bool across = contains(cells, p.x - 1, p.y) || contains(cells, p.x + 1, p.y) ||
                            !(contains(cells, p.x, p.y - 1) || contains(cells, p.x, p.y + 1));
        const box c = cellBox(s, p);
        cairo_save(cr);
        cairo_rectangle(cr, c.left, c.top, c.width(), c.height());
        cairo_clip(cr);
        const double spacing = 0.045 * u;
        const double from = across ? c.top : c.left, to = across ? c.bottom : c.right;
        for (double k = std::floor(from / spacing); k * spacing < to; ++k) {
            noise n(static_cast<int>(k), across ? 1 : 2, 6);
            const double at = k * spacing;
            if (across) {
                wavyLine(cr, c.left, at, c.width(), true, n.between(0.005, 0.02) * u,
                         n.between(0.6, 1.4) * u, n.between(0, 6.28) + c.left / u);
            } else {
                wavyLine(cr, at, c.top, c.height(), false, n.between(0.005, 0.02) * u,
                         n.between(0.6, 1.4) * u, n.between(0, 6.28) + c.top / u);
            }
            setColour(cr, darker(wood, n.between(0.1, 0.4)), n.between(0.25, 0.55));
            cairo_set_line_width(cr, n.between(0.01, 0.028) * u);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    paintBevel(cr, s, loops, 0.06 * u, 0.08 * u, {1, 0.92, 0.75}, 0.3, {0.08, 0.03, 0}, 0.32);
    cairo_restore(cr);
}

void kerbWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb paving = t.colours.wall;
    const std::vector<outlineLoop> loops = outlineOf(cells);
    paintWallShadow(cr, s, loops, 0.03 * u, 0.06 * u, {0, 0, 0}, 0.4, 0.06 * u);
    beginWall(cr, s, loops, 0, 0.06 * u, 0, paving);
    // Paving slabs, one a cell, each a slightly different grey.
    for (const position& p : cells) {
        noise n(p.x, p.y, 8);
        const box c = cellBox(s, p);
        cairo_rectangle(cr, c.left + 1, c.top + 1, c.width() - 2, c.height() - 2);
        setColour(cr, varied(paving, n, 0.05));
        cairo_fill(cr);
        paintSpeckle(cr, c, n, 30, 0.008 * u, 0.016 * u, darker(paving, 0.3), lighter(paving, 0.3),
                     0.4);
        cairo_rectangle(cr, c.left + 0.5, c.top + 0.5, c.width() - 1, c.height() - 1);
        setColour(cr, darker(paving, 0.4), 0.6);
        cairo_set_line_width(cr, std::max(1.0, 0.025 * u));
        cairo_stroke(cr);
    }
    // The kerb stones along the road, lighter than the paving, and their edge's shadow.
    wallPath(cr, s, loops, 0.08 * u, 0.1 * u, 0);
    setColour(cr, lighter(paving, 0.35));
    cairo_set_line_width(cr, 0.16 * u);
    cairo_stroke(cr);
    wallPath(cr, s, loops, 0.16 * u, 0.12 * u, 0);
    setColour(cr, darker(paving, 0.45), 0.6);
    cairo_set_line_width(cr, std::max(1.0, 0.02 * u));
    cairo_stroke(cr);
    paintBevel(cr, s, loops, 0.06 * u, 0.04 * u, {1, 1, 1}, 0.45, {0, 0, 0}, 0.4);
    cairo_restore(cr);
}

void snowWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb snow = t.colours.wall;
    const std::vector<outlineLoop> loops = outlineOf(cells);
    paintWallShadow(cr, s, loops, 0.03 * u, 0.08 * u, {0.05, 0.15, 0.3}, 0.4, 0.3 * u);
    beginWall(cr, s, loops, 0.02 * u, 0.3 * u, 0.12 * u, darker(snow, 0.08));
    // Soft drifts, then the blue of the shaded side and a few glints.
    for (const position& p : cells) {
        noise n(p.x, p.y, 10);
        const box c = cellBox(s, p);
        for (int i = 0; i < 3; ++i) {
            const double dx = n.between(c.left, c.right), dy = n.between(c.top, c.bottom);
            const double r = n.between(0.3, 0.55) * u;
            patternHandle drift = radialGradient(dx, dy - 0.1 * r, 0, dx, dy, r);
            addStop(drift.get(), 0, lighter(snow, 0.8), 0.9);
            addStop(drift.get(), 1, lighter(snow, 0.8), 0);
            cairo_set_source(cr, drift.get());
            cairo_arc(cr, dx, dy, r, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    paintBevel(cr, s, loops, 0.3 * u, 0.09 * u, {1, 1, 1}, 0.7, {0.35, 0.52, 0.75}, 0.5);
    for (const position& p : cells) {
        noise n(p.x, p.y, 11);
        paintSpeckle(cr, cellBox(s, p), n, 8, 0.008 * u, 0.018 * u, {0.6, 0.75, 0.95}, {1, 1, 1},
                     0.9);
    }
    cairo_restore(cr);
}

void sandstoneWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                    const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb stone = t.colours.wall;
    const std::vector<outlineLoop> loops = outlineOf(cells);
    paintWallShadow(cr, s, loops, 0.04 * u, 0.07 * u, {0.2, 0.1, 0}, 0.35, 0.1 * u);
    wallPath(cr, s, loops, 0, 0.08 * u, 0);
    setColour(cr, darker(stone, 0.35));
    cairo_fill(cr);
    for (const position& p : cells) {
        noise n(p.x, p.y, 14);
        const box c = cellBox(s, p);
        const double x = c.left + 0.035 * u, y = c.top + 0.035 * u;
        const double w = c.width() - 0.07 * u, h = c.height() - 0.07 * u;
        const rgb tone = varied(stone, n, 0.06);
        cairo_save(cr);
        roundedRectangle(cr, x, y, w, h, 0.16 * u);
        cairo_clip(cr);
        patternHandle face = linearGradient(x, y, x + w * 0.4, y + h);
        addStop(face.get(), 0, lighter(tone, 0.14));
        addStop(face.get(), 1, darker(tone, 0.12));
        cairo_set_source(cr, face.get());
        cairo_paint(cr);
        // Bands of sediment across the block.
        for (int k = 0; k < 3; ++k) {
            const double band = y + h * (k + n.between(0.15, 0.75)) / 3;
            wavyLine(cr, x, band, w, true, 0.02 * u, n.between(0.3, 0.6) * u, n.between(0, 6.28));
            setColour(cr, n.next() < 0.6 ? darker(tone, 0.2) : lighter(tone, 0.2), 0.45);
            cairo_set_line_width(cr, n.between(0.03, 0.08) * u);
            cairo_stroke(cr);
        }
        paintSpeckle(cr, c, n, 25, 0.006 * u, 0.016 * u, darker(tone, 0.4), lighter(tone, 0.4),
                     0.5);
        cairo_restore(cr);
        roundedRectangle(cr, x, y, w, h, 0.16 * u);
        strokeRim(cr, x, y, w, h, tone, std::max(1.0, 0.05 * u), 0.8);
    }
}

void brassWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb brass = t.colours.wall;
    const std::vector<outlineLoop> loops = outlineOf(cells);
    paintWallShadow(cr, s, loops, 0.04 * u, 0.07 * u, {0, 0, 0}, 0.45, 0.06 * u);
    wallPath(cr, s, loops, 0, 0.06 * u, 0);
    setColour(cr, darker(brass, 0.7));
    cairo_fill(cr);
    for (const position& p : cells) {
        const box c = cellBox(s, p);
        const double x = c.left + 0.03 * u, y = c.top + 0.03 * u;
        const double w = c.width() - 0.06 * u, h = c.height() - 0.06 * u;
        patternHandle metal = linearGradient(x, y, x + w, y + h);
        addStop(metal.get(), 0, lighter(brass, 0.5));
        addStop(metal.get(), 0.3, brass);
        addStop(metal.get(), 0.48, lighter(brass, 0.3));
        addStop(metal.get(), 0.65, darker(brass, 0.12));
        addStop(metal.get(), 1, darker(brass, 0.35));
        roundedRectangle(cr, x, y, w, h, 0.07 * u);
        cairo_set_source(cr, metal.get());
        cairo_fill_preserve(cr);
        setColour(cr, darker(brass, 0.55));
        cairo_set_line_width(cr, std::max(1.0, 0.025 * u));
        cairo_stroke(cr);
        roundedRectangle(cr, x + 0.05 * u, y + 0.05 * u, w - 0.1 * u, h - 0.1 * u, 0.05 * u);
        strokeRim(cr, x, y, w, h, brass, std::max(1.0, 0.02 * u), 0.7);
        // Rivets in the corners.
        for (int k = 0; k < 4; ++k) {
            const double rx = k % 2 == 0 ? x + 0.15 * u : x + w - 0.15 * u;
            const double ry = k < 2 ? y + 0.15 * u : y + h - 0.15 * u, r = 0.045 * u;
            cairo_arc(cr, rx + 0.01 * u, ry + 0.015 * u, r, 0, 2 * M_PI);
            setColour(cr, darker(brass, 0.6), 0.6);
            cairo_fill(cr);
            patternHandle head = radialGradient(rx - r / 3, ry - r / 3, 0, rx, ry, r);
            addStop(head.get(), 0, lighter(brass, 0.75));
            addStop(head.get(), 1, darker(brass, 0.3));
            cairo_arc(cr, rx, ry, r, 0, 2 * M_PI);
            cairo_set_source(cr, head.get());
            cairo_fill(cr);
        }
    }
}

void marbleWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                 const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb marble = t.colours.wall;
    const std::vector<outlineLoop> loops = outlineOf(cells);
    paintWallShadow(cr, s, loops, 0.03 * u, 0.06 * u, {0, 0, 0}, 0.3, 0.05 * u);
    cairo_save(cr);
    wallPath(cr, s, loops, 0, 0.05 * u, 0);
    cairo_clip(cr);
    patternHandle face = linearGradient(0, 0, s.width() * 0.3, s.height());
    addStop(face.get(), 0, lighter(marble, 0.1));
    addStop(face.get(), 1, darker(marble, 0.15));
    cairo_set_source(cr, face.get());
    cairo_paint(cr);
    // Clouds in the stone, and veins that run on across the slabs: the wall was cut from one
    // block.
    for (const position& p : cells) {
        noise n(p.x, p.y, 17);
        for (int k = 0; k < 3; ++k) {
            const box c = cellBox(s, p);
            const double x = n.between(c.left, c.right), y = n.between(c.top, c.bottom);
            const double r = n.between(0.3, 0.7) * u;
            const rgb tone = n.next() < 0.5 ? lighter(marble, 0.3) : darker(marble, 0.3);
            patternHandle cloud = radialGradient(x, y, 0, x, y, r);
            addStop(cloud.get(), 0, tone, 0.25);
            addStop(cloud.get(), 1, tone, 0);
            cairo_set_source(cr, cloud.get());
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    paintVeins(cr, s, 2, lighter(marble, 0.8), 0.65, 1.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (const position& p : cells) {
        const box c = cellBox(s, p);
        cairo_rectangle(cr, c.left + 0.5, c.top + 0.5, c.width() - 1, c.height() - 1);
        setColour(cr, darker(marble, 0.55), 0.55);
        cairo_set_line_width(cr, std::max(1.0, 0.02 * u));
        cairo_stroke(cr);
    }
    paintBevel(cr, s, loops, 0.05 * u, 0.06 * u, {1, 1, 1}, 0.3, {0, 0, 0}, 0.4);
    cairo_restore(cr);
}
