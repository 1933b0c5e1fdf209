// The floors of the themes. Every random-looking detail comes from a cell's place, so a fresh
// make draws the same picture.
#include "floorArt.hpp"

#include "levelScene.hpp"
#include "texture.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Paints a theme's floor over the whole board in layers, from a base coat through the grain to the
// light and the marks that show the grid. The floors lean on the same few helpers here for
// shading, tiles and grid lines, and take their colours mainly from the theme's floor colour.
// Grain is drawn from a noise made afresh for a cell, row or line, so the order of draws matters:
// one more draw changes the later details there, but not those of its neighbours. Layers must keep
// their order, and a floor that sets round line caps puts butt caps back at its end.
void paintBoardShade(cairo_t* cr, const levelScene& s, rgb base, double lift, double dim) {
    patternHandle shade = linearGradient(0, 0, 0, s.height());
    addStop(shade.get(), 0, lighter(base, lift));
    addStop(shade.get(), 1, darker(base, dim));
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);
}

// Every cell a faintly raised tile, so the grid is readable under the blocks.
void paintTiles(cairo_t* cr, const levelScene& s, rgb base, double radius, double faceAlpha,
                double seamAlpha) {
    const double u = unit(s);
    for (int y = 0; y < s.casey; ++y) {
        for (int x = 0; x < s.casex; ++x) {
            // An inset of 1.5 on every side leaves a seam 3 wide between neighbours: a cell 40
            // wide holds a tile 37 wide.
            roundedRectangle(cr, x * s.sizex + 1.5, y * s.sizey + 1.5, s.sizex - 3, s.sizey - 3,
                             radius * u);
        }
    }
    setColour(cr, lighter(base, 0.08), faceAlpha);
    // All tiles form one path, kept after the fill so that the same outlines can be stroked as
    // seams.
    cairo_fill_preserve(cr);
    setColour(cr, darker(base, 0.5), seamAlpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Thin lines on every cell edge, for materials that hide the grid.
void paintGridLines(cairo_t* cr, const levelScene& s, rgb colour, double alpha, double width) {
    // Starting at 1 leaves out the board's outer edge: four columns get three lines.
    for (int x = 1; x < s.casex; ++x) {
        cairo_move_to(cr, x * s.sizex, 0);
        cairo_line_to(cr, x * s.sizex, s.height());
    }
    for (int y = 1; y < s.casey; ++y) {
        cairo_move_to(cr, 0, y * s.sizey);
        cairo_line_to(cr, s.width(), y * s.sizey);
    }
    setColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    // Both directions are stroked in one go, so the see-through colour is not laid twice where
    // lines cross.
    cairo_stroke(cr);
}

} // namespace

void stoneFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    // The shade covers the whole board, so it has to come before the half-transparent tiles.
    paintBoardShade(cr, s, t.colours.floor, 0.06, 0.25);
    paintTiles(cr, s, t.colours.floor, 0.14, 0.55, 0.6);
}

void slateFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb f = t.colours.floor;
    paintBoardShade(cr, s, f, 0.05, 0.3);
    for (int y = 0; y < s.casey; ++y) {
        for (int x = 0; x < s.casex; ++x) {
            // The third number differs from floor to floor, which keeps the same cell from being
            // given the same arguments on each.
            noise n(x, y, 1);
            const box c = cellBox(s, {x, y});
            roundedRectangle(cr, c.left + 1.5, c.top + 1.5, c.width() - 3, c.height() - 3,
                             0.05 * u);
            setColour(cr, varied(lighter(f, 0.06), n, 0.04), 0.7);
            cairo_fill_preserve(cr);
            setColour(cr, darker(f, 0.6), 0.8);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            // The faint edge of a split layer across the tile.
            const double ly = c.top + n.between(0.3, 0.7) * c.height();
            // The two ends are drawn apart, each up to 0.05 of the unit off the line's height, so
            // the edge tilts slightly.
            cairo_move_to(cr, c.left + 3, ly + n.between(-0.05, 0.05) * u);
            cairo_line_to(cr, c.right - 3, ly + n.between(-0.05, 0.05) * u);
            setColour(cr, lighter(f, 0.3), 0.12);
            cairo_set_line_width(cr, std::max(1.0, 0.02 * u));
            cairo_stroke(cr);
        }
    }
}

void grassFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb grass = t.colours.floor;
    // The stripes a mower leaves, one a column, lit from the top.
    for (int x = 0; x < s.casex; ++x) {
        cairo_rectangle(cr, x * s.sizex, 0, s.sizex, s.height());
        // Columns count from 0, so the leftmost stripe is a light one.
        setColour(cr, x % 2 == 0 ? lighter(grass, 0.07) : darker(grass, 0.06));
        cairo_fill(cr);
    }
    patternHandle shade = linearGradient(0, 0, 0, s.height());
    // A thin warm light at the top turns into a dark green towards the bottom, laid over the
    // stripes so that both shades keep their contrast.
    addStop(shade.get(), 0, {1, 1, 0.8}, 0.08);
    addStop(shade.get(), 1, {0, 0.1, 0}, 0.22);
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int y = 0; y < s.casey; ++y) {
        for (int x = 0; x < s.casex; ++x) {
            noise n(x, y, 3);
            const box c = cellBox(s, {x, y});
            for (int i = 0; i < 26; ++i) {
                // Only the root is held to the cell. A blade grows upwards and may reach into the
                // cell above, which is already painted, as rows go from top to bottom.
                const double bx = n.between(c.left, c.right), by = n.between(c.top, c.bottom);
                const double length = n.between(0.05, 0.12) * u;
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + n.between(-0.04, 0.04) * u, by - length);
                setColour(cr,
                          n.next() < 0.55 ? darker(grass, n.between(0.15, 0.4))
                                          : lighter(grass, n.between(0.1, 0.3)),
                          0.55);
                // The floor of 1 keeps blades visible on small boards: with a unit of 40 the width
                // would be only 0.88.
                cairo_set_line_width(cr, std::max(1.0, 0.022 * u));
                cairo_stroke(cr);
            }
            if (n.next() < 0.12) {
                // A daisy now and then.
                const double fx = n.between(c.left + 0.2 * u, c.right - 0.2 * u);
                const double fy = n.between(c.top + 0.2 * u, c.bottom - 0.2 * u);
                for (int k = 0; k < 5; ++k) {
                    const double a = k * 2 * M_PI / 5;
                    cairo_arc(cr, fx + 0.035 * u * std::cos(a), fy + 0.035 * u * std::sin(a),
                              0.024 * u, 0, 2 * M_PI);
                    setColour(cr, {0.98, 0.98, 0.95}, 0.9);
                    // Each petal is filled before the next begins; otherwise the next arc would be
                    // joined to it by a line.
                    cairo_fill(cr);
                }
                cairo_arc(cr, fx, fy, 0.02 * u, 0, 2 * M_PI);
                setColour(cr, {0.98, 0.82, 0.2});
                cairo_fill(cr);
            }
        }
    }
    // Butt caps return before the grid is drawn, as the cap is a setting of the context and would
    // outlast this function.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    paintGridLines(cr, s, darker(grass, 0.45), 0.25, std::max(1.0, 0.02 * u));
}

void trayFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb wood = t.colours.floor;
    setColour(cr, wood);
    cairo_paint(cr);
    int line = 0;
    // The lines go on one unit past the bottom, so the waves leave no bare strip there. With a
    // unit of 40 they lie 2 apart.
    for (double y = 0; y < s.height() + u; y += 0.05 * u, ++line) {
        // Seeded by the line's number, not by its height, so a line keeps its own details when the
        // cells change size.
        noise n(line, 0, 5);
        // The phase covers about a full turn, so neighbouring lines do not rise and fall together.
        wavyLine(cr, 0, y, s.width(), true, n.between(0.005, 0.02) * u, n.between(0.6, 1.6) * u,
                 n.between(0, 6.28));
        setColour(cr,
                  n.next() < 0.7 ? darker(wood, n.between(0.08, 0.25))
                                 : lighter(wood, n.between(0.05, 0.15)),
                  n.between(0.2, 0.5));
        cairo_set_line_width(cr, n.between(0.01, 0.03) * u);
        cairo_stroke(cr);
    }
    patternHandle shade = linearGradient(0, 0, 0, s.height());
    addStop(shade.get(), 0, {1, 0.95, 0.8}, 0.06);
    addStop(shade.get(), 1, {0.1, 0.05, 0}, 0.22);
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);
    // Cut grooves: a dark line with a lit edge under it.
    paintGridLines(cr, s, darker(wood, 0.55), 0.45, std::max(1.0, 0.025 * u));
    cairo_save(cr);
    // Shifted by 1 both ways, the pale grid shows to the right of and below each dark line. The
    // save and restore keep the shift from whatever is drawn next.
    cairo_translate(cr, 1, 1);
    paintGridLines(cr, s, lighter(wood, 0.3), 0.18, 1);
    cairo_restore(cr);
}

void asphaltFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb tar = t.colours.floor;
    // The shade goes down first, as the grit and paint of every cell lie on it.
    paintBoardShade(cr, s, tar, 0.05, 0.15);
    for (int y = 0; y < s.casey; ++y) {
        for (int x = 0; x < s.casex; ++x) {
            noise n(x, y, 7);
            paintSpeckle(cr, cellBox(s, {x, y}), n, 70, 0.008 * u, 0.02 * u, darker(tar, 0.5),
                         lighter(tar, 0.3), 0.45);
        }
    }
    // Painted bay lines on every cell edge, broken where they cross.
    const double gap = 0.16;
    for (int x = 1; x < s.casex; ++x) {
        for (int y = 0; y < s.casey; ++y) {
            // Each cell's stretch stops 0.16 of a cell short at both ends: in cells 50 high, the
            // first runs from 8 to 42, which leaves 16 open at a crossing inside the board.
            cairo_move_to(cr, x * s.sizex, (y + gap) * s.sizey);
            cairo_line_to(cr, x * s.sizex, (y + 1 - gap) * s.sizey);
        }
    }
    for (int y = 1; y < s.casey; ++y) {
        for (int x = 0; x < s.casex; ++x) {
            cairo_move_to(cr, (x + gap) * s.sizex, y * s.sizey);
            cairo_line_to(cr, (x + 1 - gap) * s.sizex, y * s.sizey);
        }
    }
    setColour(cr, {0.93, 0.93, 0.88}, 0.55);
    cairo_set_line_width(cr, std::max(1.0, 0.035 * u));
    // One stroke draws every bay line, so all have the same width and strength.
    cairo_stroke(cr);
}

void iceFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb ice = t.colours.floor;
    // The sheen runs from the top left corner to the bottom right, not straight down.
    patternHandle sheen = linearGradient(0, 0, s.width(), s.height());
    addStop(sheen.get(), 0, lighter(ice, 0.14));
    addStop(sheen.get(), 1, darker(ice, 0.18));
    cairo_set_source(cr, sheen.get());
    cairo_paint(cr);
    // The tile faces are faint enough here for the sheen to show through.
    paintTiles(cr, s, ice, 0.1, 0.3, 0.45);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int y = 0; y < s.casey; ++y) {
        for (int x = 0; x < s.casex; ++x) {
            noise n(x, y, 9);
            const box c = cellBox(s, {x, y});
            // This draw decides on a crack, and a crack takes further draws, so it also affects
            // what the glint below gets.
            if (n.next() < 0.5) {
                // A crack: a few straight runs, white with a dark side.
                double cx = n.between(c.left + 0.15 * u, c.right - 0.15 * u);
                double cy = n.between(c.top + 0.15 * u, c.bottom - 0.15 * u);
                double angle = n.between(0, 2 * M_PI);
                cairo_move_to(cr, cx, cy);
                for (int k = 0; k < 3; ++k) {
                    // Each run bends from the last by at most 0.9 radians, about 52 degrees, so
                    // the crack wanders without doubling back sharply.
                    angle += n.between(-0.9, 0.9);
                    const double length = n.between(0.12, 0.25) * u;
                    // Held 3 inside the cell's edges, so a crack never crosses a seam; a run that
                    // would leave is bent or cut short. The cell must be more than 6 wide and high
                    // for the limits to be in order.
                    cx = std::clamp(cx + length * std::cos(angle), c.left + 3, c.right - 3);
                    cy = std::clamp(cy + length * std::sin(angle), c.top + 3, c.bottom - 3);
                    cairo_line_to(cr, cx, cy);
                }
                cairo_save(cr);
                cairo_translate(cr, 0.5, 1);
                // The path itself does not move with the shift, but the copy is read in shifted
                // coordinates: a point at (10, 10) comes back as (9.5, 9). So the dark line is
                // stroked where the crack was laid out.
                cairo_path_t* crack = cairo_copy_path(cr);
                setColour(cr, darker(ice, 0.4), 0.25);
                cairo_set_line_width(cr, std::max(1.0, 0.015 * u));
                cairo_stroke(cr);
                cairo_restore(cr);
                // The stroke has used up the path, so the copy brings it back. With the shift
                // undone, its coordinates put the white line half a unit left of the dark one and
                // one above it.
                cairo_append_path(cr, crack);
                // Appending copies the points, so the copy is still owned here and must be freed.
                cairo_path_destroy(crack);
                setColour(cr, {1, 1, 1}, 0.45);
                cairo_set_line_width(cr, std::max(1.0, 0.015 * u));
                cairo_stroke(cr);
            }
            if (n.next() < 0.35) {
                // The glint starts in the upper left part of the tile and slants up to the right,
                // 0.12 of the unit each way.
                const double gx = c.left + n.between(0.15, 0.45) * c.width();
                const double gy = c.top + n.between(0.15, 0.45) * c.height();
                cairo_move_to(cr, gx, gy + 0.12 * u);
                cairo_line_to(cr, gx + 0.12 * u, gy);
                setColour(cr, {1, 1, 1}, 0.4);
                cairo_set_line_width(cr, 0.04 * u);
                cairo_stroke(cr);
            }
        }
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void sandFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb sand = t.colours.floor;
    paintBoardShade(cr, s, sand, 0.05, 0.1);
    // Ripples the wind leaves, a shaded side under a lit crest.
    int line = 0;
    // Ripples also run one unit past the bottom, so the board's lower edge is covered.
    for (double y = 0.1 * u; y < s.height() + u; y += 0.17 * u, ++line) {
        noise n(line, 0, 12);
        // Size, wave and phase are drawn once and used for both lines; drawing them again would
        // let the crest drift from its shaded side.
        const double amplitude = n.between(0.02, 0.04) * u, wave = n.between(0.5, 0.8) * u;
        const double phase = n.between(0, 6.28);
        wavyLine(cr, 0, y, s.width(), true, amplitude, wave, phase);
        setColour(cr, darker(sand, 0.2), 0.4);
        cairo_set_line_width(cr, 0.03 * u);
        cairo_stroke(cr);
        // The crest lies 0.025 of the unit higher and is painted second, over the upper part of
        // the shade.
        wavyLine(cr, 0, y - 0.025 * u, s.width(), true, amplitude, wave, phase);
        setColour(cr, lighter(sand, 0.4), 0.45);
        cairo_set_line_width(cr, 0.018 * u);
        cairo_stroke(cr);
    }
    for (int y = 0; y < s.casey; ++y) {
        for (int x = 0; x < s.casex; ++x) {
            // A number other than the ripples' 12 keeps the arguments of cell (5, 0) apart from
            // those of ripple 5.
            noise n(x, y, 13);
            paintSpeckle(cr, cellBox(s, {x, y}), n, 45, 0.006 * u, 0.014 * u, darker(sand, 0.4),
                         lighter(sand, 0.5), 0.5);
        }
    }
    // The grid comes last, so that neither ripples nor grains cover it.
    paintGridLines(cr, s, darker(sand, 0.35), 0.28, std::max(1.0, 0.018 * u));
}

void darkWoodFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb wood = t.colours.floor;
    // A plank a row, each of its own shade, butted every three cells.
    for (int y = 0; y < s.casey; ++y) {
        // One noise serves the whole plank: its shade first, then its grain.
        noise n(y, 0, 15);
        // Multiplying by 1.0 makes the values double, since braces do not accept an int variable
        // for a double without a cast.
        const box row{0, y * 1.0 * s.sizey, 1.0 * s.width(), (y + 1) * 1.0 * s.sizey};
        cairo_rectangle(cr, row.left, row.top, row.width(), row.height());
        setColour(cr, varied(wood, n, 0.06));
        cairo_fill(cr);
        for (int k = 0; k < 7; ++k) {
            wavyLine(cr, 0, row.top + n.between(0.05, 0.95) * row.height(), row.width(), true,
                     n.between(0.005, 0.02) * u, n.between(0.8, 2) * u, n.between(0, 6.28));
            setColour(cr, n.next() < 0.6 ? darker(wood, 0.4) : lighter(wood, 0.12),
                      n.between(0.25, 0.5));
            cairo_set_line_width(cr, n.between(0.01, 0.025) * u);
            cairo_stroke(cr);
        }
        // The joints shift by one column a row: row 0 has them at 0, 3, 6, row 1 at 1, 4, 7 and
        // row 2 at 2, 5, 8, so no joint continues into the next plank.
        for (int x = y % 3; x < s.casex; x += 3) {
            cairo_move_to(cr, x * s.sizex, row.top);
            cairo_line_to(cr, x * s.sizex, row.bottom);
        }
        // The seam is drawn on the plank's top edge because the next plank's fill would cover half
        // of one on its bottom edge.
        cairo_move_to(cr, 0, row.top);
        cairo_line_to(cr, row.right, row.top);
        setColour(cr, darker(wood, 0.7), 0.8);
        cairo_set_line_width(cr, std::max(1.0, 0.03 * u));
        cairo_stroke(cr);
    }
    patternHandle shade = linearGradient(0, 0, 0, s.height());
    addStop(shade.get(), 0, {1, 0.9, 0.7}, 0.05);
    addStop(shade.get(), 1, {0, 0, 0}, 0.25);
    cairo_set_source(cr, shade.get());
    // The shade goes over the planks before the studs are set, so the brass keeps its full
    // brightness.
    cairo_paint(cr);
    // Brass studs where the cells meet, so the grid reads on the dark wood.
    const rgb brass = t.colours.wall;
    // Only corners inside the board get a stud: 4 x 3 cells have 3 x 2 of them.
    for (int y = 1; y < s.casey; ++y) {
        for (int x = 1; x < s.casex; ++x) {
            const double cx = x * s.sizex, cy = y * s.sizey, r = 0.04 * u;
            // The bright spot is a third of the radius up and to the left of the centre, which
            // makes the stud look round and lit from there.
            patternHandle stud = radialGradient(cx - r / 3, cy - r / 3, 0, cx, cy, r);
            addStop(stud.get(), 0, lighter(brass, 0.6));
            addStop(stud.get(), 1, darker(brass, 0.3));
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            cairo_set_source(cr, stud.get());
            cairo_fill(cr);
        }
    }
}

void marbleFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb marble = t.colours.floor;
    setColour(cr, marble);
    cairo_paint(cr);
    for (int y = 0; y < s.casey; ++y) {
        for (int x = 0; x < s.casex; ++x) {
            noise n(x, y, 16);
            const box c = cellBox(s, {x, y});
            cairo_rectangle(cr, c.left, c.top, c.width(), c.height());
            // Each cell is tinted a little differently from the slab colour, so it reads as a tile
            // of its own.
            setColour(cr, varied(marble, n, 0.025));
            cairo_fill(cr);
        }
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The veins are painted for the whole scene and after the tints, so the cells' fills cannot
    // cut them off.
    paintVeins(cr, s, 1, {0.45, 0.45, 0.5}, 0.45, 0.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The polish is a light from the top left that fades into a slight shadow at the bottom right,
    // laid over the veins so that they seem to lie under the surface.
    patternHandle polish = linearGradient(0, 0, s.width(), s.height());
    addStop(polish.get(), 0, {1, 1, 1}, 0.15);
    addStop(polish.get(), 1, {0, 0, 0}, 0.08);
    cairo_set_source(cr, polish.get());
    cairo_paint(cr);
    // The joints go on after the polish, so its light does not wash them out.
    paintGridLines(cr, s, darker(marble, 0.35), 0.55, std::max(1.0, 0.02 * u));
}
