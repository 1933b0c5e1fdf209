// The materials of the themes: each theme's floor, walls and the grain of its blocks. Every
// random-looking detail comes from a cell's place, so a fresh make draws the same picture.
#include "materials.hpp"

#include "levelScene.hpp"
#include "outline.hpp"

#include <algorithm>
#include <cmath>

namespace {

// A tone a little lighter or darker than `c`, by up to `spread`.
rgb varied(rgb c, noise& n, double spread) {
    // One draw settles both direction and strength: its sign picks lighter or darker, its size is
    // the amount. With a spread of 0.05, a draw of -0.03 darkens by 0.03. The call advances `n`,
    // so adding or removing one changes the details drawn from the same `n` afterwards.
    const double v = n.between(-spread, spread);
    return v >= 0 ? lighter(c, v) : darker(c, -v);
}

// A floor's base coat, running from `base` lightened by `lift` at the top of the board to `base`
// darkened by `dim` at the bottom. cairo_paint covers the whole current clip, so this has to come
// before the tiles and the grain that lie on it.
void paintBoardShade(cairo_t* cr, const levelScene& s, rgb base, double lift, double dim) {
    patternHandle shade = linearGradient(0, 0, 0, s.height());
    addStop(shade.get(), 0, lighter(base, lift));
    addStop(shade.get(), 1, darker(base, dim));
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);
}

// Every cell a faintly raised tile, so the grid is readable under the pieces.
void paintTiles(cairo_t* cr, const levelScene& s, rgb base, double radius, double faceAlpha,
                double seamAlpha) {
    const double u = unit(s);
    // The tiles are gathered into one path and filled once. In a cell 32 pixels wide the tile runs
    // from 1.5 to 30.5 and the next begins at 33.5, which leaves a joint of 3 pixels where the
    // base coat shows. A cell has to be larger than 3 pixels both ways for its tile to have a
    // size.
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            roundedRectangle(cr, x * s.cellWidth + 1.5, y * s.cellHeight + 1.5, s.cellWidth - 3,
                             s.cellHeight - 3, radius * u);
        }
    }
    // A `faceAlpha` below 1 lets the board's shade through, so tiles near the top stay lighter
    // than those near the bottom. The fill preserves the path because the seam is stroked along
    // the same tiles.
    setColour(cr, lighter(base, 0.08), faceAlpha);
    cairo_fill_preserve(cr);
    setColour(cr, darker(base, 0.5), seamAlpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Thin lines on every cell edge, for materials that hide the grid.
void paintGridLines(cairo_t* cr, const levelScene& s, rgb colour, double alpha, double width) {
    // Starting at 1 and stopping before `columns` draws the inner edges and leaves the board's
    // border free: 10 columns give 9 lines, a single column none.
    for (int x = 1; x < s.columns; ++x) {
        cairo_move_to(cr, x * s.cellWidth, 0);
        cairo_line_to(cr, x * s.cellWidth, s.height());
    }
    for (int y = 1; y < s.rows; ++y) {
        cairo_move_to(cr, 0, y * s.cellHeight);
        cairo_line_to(cr, s.width(), y * s.cellHeight);
    }
    // One stroke for the whole grid, so a translucent line does not get darker where it crosses
    // another.
    setColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Adds the walls' outline to the path in board pixels and draws nothing; the caller fills, strokes
// or clips. `loops` come from outlineOf, which callers run once and reuse for the shadow, the clip
// and the bevel.
void wallPath(cairo_t* cr, const levelScene& s, const std::vector<outlineLoop>& loops, double inset,
              double outerRadius, double innerRadius) {
    outlinePath(cr, loops, s.cellWidth, s.cellHeight, inset, outerRadius, innerRadius);
}

// Clips to the walls' outline and paints `base` over them; the caller draws the material and
// restores.
void beginWall(cairo_t* cr, const levelScene& s, const std::vector<outlineLoop>& loops,
               double inset, double outerRadius, double innerRadius, rgb base) {
    // This save is paired with a cairo_restore in the caller; without it the clip would stay on
    // for whatever is painted next. The clip also uses up the path, so a caller that strokes the
    // outline later has to build it again.
    cairo_save(cr);
    wallPath(cr, s, loops, inset, outerRadius, innerRadius);
    cairo_clip(cr);
    setColour(cr, base);
    cairo_paint(cr);
}

// The walls' shadow on the floor beside them.
void paintWallShadow(cairo_t* cr, const levelScene& s, const std::vector<outlineLoop>& loops,
                     double dx, double dy, rgb colour, double alpha, double radius) {
    // The whole outline is filled at an offset, and the walls painted afterwards hide all but the
    // strip that sticks out. It therefore runs before the walls, and before their clip, which
    // would cut that strip away.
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
    // Two passes make the fade. Next to the edge both strokes overlap, further in just the wider
    // one reaches: with a band of 10 the first covers 0 to 20 pixels from a straight edge, the
    // second 0 to 10. Halving the alpha keeps the overlap near the requested strength; 0.3 becomes
    // two layers of 0.15, about 0.28 together.
    for (const double part : {1.0, 0.5}) {
        cairo_set_line_width(cr, band * 2 * part);
        for (const double side : {1.0, -1.0}) {
            cairo_save(cr);
            // Moving the outline down and right by half the line's width brings its top and left
            // strokes inside the shape and pushes the bottom and right ones out, where the clip
            // removes them. The opposite move does the same for the dark side. Without the clip
            // both colours would spill onto the floor.
            cairo_translate(cr, side * band * part, side * band * part);
            wallPath(cr, s, loops, 0, radius, 0);
            setColour(cr, side > 0 ? light : dark, (side > 0 ? lightAlpha : darkAlpha) / 2);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    }
}

// Veins through a stone: long lines that drift one way across the whole board, each a fine
// core in a faint halo, some with a branch.
void paintVeins(cairo_t* cr, const levelScene& s, int salt, rgb colour, double alpha,
                double density) {
    const double u = unit(s);
    // Seeded by `salt` and not by a cell, because a vein crosses many cells. The marble floor and
    // walls pass different salts so that their veins do not follow each other. `drift` is drawn
    // once and shared by the veins of a call, which gives the stone one direction.
    noise n(salt, 0, 31);
    const double drift = n.between(0.3, 0.8);
    // The number grows with the board's sides and not its area: 10 by 10 cells at a density of 0.5
    // give 0.5 * 20 + 2 = 12 veins, at 1.2 they give 26. Even a tiny board gets two.
    const int count = static_cast<int>(density * (s.columns + s.rows)) + 2;
    for (int i = 0; i < count; ++i) {
        // Starts may lie up to a fifth of the board outside its top and left sides. The veins head
        // right and down, so some enter from beyond the edge instead of beginning in view.
        double x = n.between(-0.2, 0.9) * s.width(), y = n.between(-0.2, 0.9) * s.height();
        double angle = drift + n.between(-0.4, 0.4);
        const double width = n.between(0.008, 0.03) * u, strength = n.between(0.4, 1) * alpha;
        const int segments = static_cast<int>(n.between(4, 10));
        cairo_move_to(cr, x, y);
        for (int k = 0; k < segments; ++k) {
            const double length = n.between(0.5, 1.1) * u;
            // `bend` pushes the two control points, at a third and two thirds of the segment, to
            // opposite sides of the straight line, so each segment is a slight S. A bend of zero
            // would give a straight run.
            const double bend = n.between(-0.25, 0.25) * length;
            angle += n.between(-0.35, 0.35);
            const double nx = x + length * std::cos(angle), ny = y + length * std::sin(angle);
            const double px = -std::sin(angle) * bend, py = std::cos(angle) * bend;
            cairo_curve_to(cr, x + (nx - x) / 3 + px, y + (ny - y) / 3 + py,
                           x + 2 * (nx - x) / 3 - px, y + 2 * (ny - y) / 3 - py, nx, ny);
            // The branch is a straight line from the joint; the move back to the joint lets the
            // main vein carry on from there rather than from the branch's tip.
            if (n.next() < 0.15) {
                const double branch = angle + (n.next() < 0.5 ? -1 : 1) * n.between(0.5, 1);
                const double bl = n.between(0.3, 0.7) * u;
                cairo_line_to(cr, nx + bl * std::cos(branch), ny + bl * std::sin(branch));
                cairo_move_to(cr, nx, ny);
            }
            x = nx;
            y = ny;
        }
        // Stroking clears the path, so a copy is kept for the second stroke. The halo, seven times
        // as wide and at 12% of the strength, goes first and the core lies on top of it. The copy
        // belongs to this function and is freed once it has been appended.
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

// A stone's rim: lit at the top left, shaded at the bottom right, fading in between.
void strokeRim(cairo_t* cr, double x, double y, double w, double h, rgb c, double width,
               double alpha) {
    // Strokes the path the caller has left and uses it up. The box gives the gradient its span,
    // not the stroke its shape, so the path may be smaller than the box. The middle stop has no
    // alpha, so on a square stone the rim vanishes at the top right and bottom left corners.
    patternHandle rim = linearGradient(x, y, x + w, y + h);
    addStop(rim.get(), 0, lighter(c, 0.6), alpha);
    addStop(rim.get(), 0.5, c, 0.0);
    addStop(rim.get(), 1, darker(c, 0.6), alpha);
    cairo_set_source(cr, rim.get());
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A line across `length` that wanders a little, as grain and ripples do.
void wavyLine(cairo_t* cr, double x0, double y0, double length, bool horizontal, double amplitude,
              double wave, double phase) {
    // Six points or more for each `wave` of length, but no closer than 2 pixels. `wave` is the
    // divisor inside the sine, so the main ripple repeats after about 6.28 times that length: a
    // wave of 30 gives a step of 5 and a period near 188.
    const double step = std::max(2.0, wave / 6);
    // The loop runs one step past `length` so that the line is sure to reach its end. With a
    // length of 100 and a step of 5 the last point is at 105; callers clip, paint over the overrun
    // or let it leave the board.
    for (double t = 0; t <= length + step; t += step) {
        // The second sine is weaker and about 2.7 times as quick, which keeps the ripple from
        // looking regular. Together they stay within 1.35 times `amplitude`.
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

// Scatters `count` dots with their centres in `b`; a dot near the side can stick out by its
// radius, so a strict edge needs a clip. A count of zero draws nothing. The path should be empty
// on entry, since an arc is joined to an existing current point and the first fill would take in
// the rest.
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

// Clips to the current path and paints `pattern` over it; the caller draws the grain and
// restores.
void beginBody(cairo_t* cr, cairo_pattern_t* pattern) {
    // Paired with a cairo_restore in the caller, as the clip must end with the block. The clip
    // uses up the block's path, and from here on the grain may run past the part's box without
    // showing outside the shape.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
}

// The gradient spans the part and not the cell, so a tall part gets one shading from end to end.
// Both stops share `alpha`, which keeps a translucent block evenly translucent.
patternHandle downwards(const box& b, rgb top, rgb bottom, double alpha) {
    patternHandle p = linearGradient(0, b.top, 0, b.bottom);
    addStop(p.get(), 0, top, alpha);
    addStop(p.get(), 1, bottom, alpha);
    return p;
}

} // namespace

// The tiles cover the shaded coat at an alpha of 0.55, so the shading from top to bottom still
// shows through them. Nothing here is drawn from noise.
void stoneFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    paintBoardShade(cr, s, t.colours.floor, 0.06, 0.25);
    paintTiles(cr, s, t.colours.floor, 0.14, 0.55, 0.6);
}

// The mortar is a single dark shape under the whole outline, and the stones leave 1.5 pixels free
// on each side. Neighbouring stones therefore show a joint of 3 pixels without any joint being
// drawn.
void stoneWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb stone = t.colours.wall;
    // Mortar under the whole wall, then one bevelled stone per cell.
    wallPath(cr, s, outlineOf(cells), 0, 0.1 * u, 0);
    setColour(cr, darker(stone, 0.55));
    cairo_fill(cr);
    for (const position& p : cells) {
        const double x = p.x * s.cellWidth + 1.5, y = p.y * s.cellHeight + 1.5;
        const double w = s.cellWidth - 3, h = s.cellHeight - 3;
        // The gradient's axis leans to the right by 0.4 of the width over the full height, so the
        // light seems to come from above and a little from the left.
        patternHandle face = linearGradient(x, y, x + w * 0.4, y + h);
        addStop(face.get(), 0, lighter(stone, 0.22));
        addStop(face.get(), 1, darker(stone, 0.18));
        roundedRectangle(cr, x, y, w, h, 0.12 * u);
        cairo_set_source(cr, face.get());
        cairo_fill_preserve(cr);
        strokeRim(cr, x, y, w, h, stone, std::max(1.0, 0.05 * u), 0.9);
    }
}

// Like the stone floor, but tile by tile, because each one has its own tone and its own split line
// and so cannot share a path with the others.
void slateFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb f = t.colours.floor;
    paintBoardShade(cr, s, f, 0.05, 0.3);
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            // The cell's column and row seed the noise, so a tile looks the same on every run
            // whatever was drawn before it. The third number keeps these details apart from the
            // walls of this theme, which use 2.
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
            cairo_move_to(cr, c.left + 3, ly + n.between(-0.05, 0.05) * u);
            cairo_line_to(cr, c.right - 3, ly + n.between(-0.05, 0.05) * u);
            setColour(cr, lighter(f, 0.3), 0.12);
            cairo_set_line_width(cr, std::max(1.0, 0.02 * u));
            cairo_stroke(cr);
        }
    }
}

// A dark backing shows in the joints, and each stone is then built inside its own clip: a flat
// coat, the split layers from the top down, a diagonal light over them and last the rim.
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
            // The edge gets separate heights at the left, right and middle, so it is slightly
            // bent. The first layer starts 0.1 to 0.25 of the height down and the next ones follow
            // 0.18 to 0.32 apart until 0.92, which gives from three to five layers.
            const double left = top + n.between(-0.05, 0.05) * u;
            const double right = top + n.between(-0.05, 0.05) * u;
            const double middle = (left + right) / 2 + n.between(-0.02, 0.02) * u;
            // Adds the broken edge to the path, lowered by `down`. It is used three times: as the
            // top of the filled layer, as the dark crack, and a little lower as the lit lip.
            const auto edge = [&](double down) {
                cairo_move_to(cr, x, left + down);
                cairo_line_to(cr, x + w * 0.5, middle + down);
                cairo_line_to(cr, x + w, right + down);
            };
            edge(0);
            // The layer is closed down to the stone's bottom, not to the next edge. Each later
            // layer covers the lower part of the one before, so no gap can open between two uneven
            // edges.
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
        // The clip used up the stone's path and would have cut off the outer half of the rim, so
        // the outline is built again after the restore.
        roundedRectangle(cr, x, y, w, h, 0.05 * u);
        strokeRim(cr, x, y, w, h, slate, std::max(1.0, 0.04 * u), 0.8);
    }
}

// Stripes first, then a translucent light from top to bottom, then blades and flowers cell by
// cell, and the grid last so that the blades do not hide it.
void grassFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb grass = t.colours.floor;
    // The stripes a mower leaves, one a column, lit from the top.
    for (int x = 0; x < s.columns; ++x) {
        cairo_rectangle(cr, x * s.cellWidth, 0, s.cellWidth, s.height());
        setColour(cr, x % 2 == 0 ? lighter(grass, 0.07) : darker(grass, 0.06));
        cairo_fill(cr);
    }
    patternHandle shade = linearGradient(0, 0, 0, s.height());
    addStop(shade.get(), 0, {1, 1, 0.8}, 0.08);
    addStop(shade.get(), 1, {0, 0.1, 0}, 0.22);
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            noise n(x, y, 3);
            const box c = cellBox(s, {x, y});
            for (int i = 0; i < 26; ++i) {
                // A blade starts at its foot and goes up, as y grows downwards, leaning at most
                // 0.04 of the unit to either side. Its foot lies in the cell, but the tip may
                // reach into the one above.
                const double bx = n.between(c.left, c.right), by = n.between(c.top, c.bottom);
                const double length = n.between(0.05, 0.12) * u;
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + n.between(-0.04, 0.04) * u, by - length);
                setColour(cr,
                          n.next() < 0.55 ? darker(grass, n.between(0.15, 0.4))
                                          : lighter(grass, n.between(0.1, 0.3)),
                          0.55);
                cairo_set_line_width(cr, std::max(1.0, 0.022 * u));
                cairo_stroke(cr);
            }
            // About one cell in eight gets a flower. Its centre keeps 0.2 of the unit from the
            // cell's sides while the petals reach 0.035 + 0.024 = 0.059, so it does not touch the
            // grid lines. The yellow heart comes after the petals because it overlaps them.
            if (n.next() < 0.12) {
                // A daisy now and then.
                const double fx = n.between(c.left + 0.2 * u, c.right - 0.2 * u);
                const double fy = n.between(c.top + 0.2 * u, c.bottom - 0.2 * u);
                for (int k = 0; k < 5; ++k) {
                    const double a = k * 2 * M_PI / 5;
                    cairo_arc(cr, fx + 0.035 * u * std::cos(a), fy + 0.035 * u * std::sin(a),
                              0.024 * u, 0, 2 * M_PI);
                    setColour(cr, {0.98, 0.98, 0.95}, 0.9);
                    cairo_fill(cr);
                }
                cairo_arc(cr, fx, fy, 0.02 * u, 0, 2 * M_PI);
                setColour(cr, {0.98, 0.82, 0.2});
                cairo_fill(cr);
            }
        }
    }
    // The line cap is part of the cairo state and nothing here saves it, so it is put back by
    // hand; otherwise the round ends would carry over into whatever is stroked next.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    paintGridLines(cr, s, darker(grass, 0.45), 0.25, std::max(1.0, 0.02 * u));
}

// The shadow goes down before the clip is set, and the bevel comes last, still inside the clip, so
// that it shades the finished leaves. Between them the dark base fills the gaps the leaves leave.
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
            // The layer is part of the seed; without it the three layers would put their leaves in
            // the same places. The loop over layers is the outer one so that a layer covers the
            // whole wall before the next, and no seam shows between cells.
            noise n(p.x, p.y, 4 + 10 * layer);
            const box c = cellBox(s, p);
            for (int i = 0; i < 45; ++i) {
                const double lx = n.between(c.left - 0.04 * u, c.right + 0.04 * u);
                const double ly = n.between(c.top - 0.04 * u, c.bottom + 0.04 * u);
                const double r = n.between(0.035, 0.065) * u;
                // Height within the cell adds up to about 0.2 to the layer's 0, 0.25 or 0.5. The
                // bottom layer is darkened throughout, the top one lightened throughout, and the
                // middle one changes at half height, where 0.25 + 0.1 = 0.35. At that limit both
                // ranges still have a positive upper end.
                const double lift = 0.25 * layer + 0.2 * (c.bottom - ly) / c.height();
                const rgb tone = lift > 0.35 ? lighter(hedge, n.between(0, lift - 0.2))
                                             : darker(hedge, n.between(0, 0.5 - lift));
                // The ellipse is a circle drawn under a squeezed and turned matrix. The restore
                // brings the matrix back but leaves the path alone, since the path is not part of
                // cairo's saved state, so the fill below still gets the leaf.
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

// The floor is one sheet of wood: its grain runs across the full width without regard to cells,
// and the grooves are put on top of the shading.
void trayFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb wood = t.colours.floor;
    setColour(cr, wood);
    cairo_paint(cr);
    int line = 0;
    // The noise is seeded by the line's number, as `y` is not whole. The lines go on for one unit
    // past the bottom.
    for (double y = 0; y < s.height() + u; y += 0.05 * u, ++line) {
        noise n(line, 0, 5);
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
    // The same grid again, one pixel right and down, gives the lit edge. The save and restore keep
    // that shift from moving whatever is painted next.
    cairo_save(cr);
    cairo_translate(cr, 1, 1);
    paintGridLines(cr, s, lighter(wood, 0.3), 0.18, 1);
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
        // Side neighbours win over those above and below, so a corner of the frame is grained
        // across, and so is a cell with no neighbour at all. Only a cell with walls above or below
        // and none at its sides is grained down.
        const bool across = contains(cells, p.x - 1, p.y) || contains(cells, p.x + 1, p.y) ||
                            !(contains(cells, p.x, p.y - 1) || contains(cells, p.x, p.y + 1));
        const box c = cellBox(s, p);
        cairo_save(cr);
        cairo_rectangle(cr, c.left, c.top, c.width(), c.height());
        cairo_clip(cr);
        const double spacing = 0.045 * u;
        const double from = across ? c.top : c.left, to = across ? c.bottom : c.right;
        for (double k = std::floor(from / spacing); k * spacing < to; ++k) {
            // Seeded by the line and its direction instead of the cell, so the cells along a rail
            // draw the same ripple, tone and width for a line. The 1 and 2 keep crossing grains
            // from being copies of each other.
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

void asphaltFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb tar = t.colours.floor;
    paintBoardShade(cr, s, tar, 0.05, 0.15);
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            noise n(x, y, 7);
            paintSpeckle(cr, cellBox(s, {x, y}), n, 70, 0.008 * u, 0.02 * u, darker(tar, 0.5),
                         lighter(tar, 0.3), 0.45);
        }
    }
    // Painted bay lines on every cell edge, broken where they cross.
    const double gap = 0.16;
    // With a gap of 0.16 on both ends, a cell 100 pixels high gets a line from 16 to 84 and the
    // next from 116, which leaves 32 pixels open around the crossing. The board's outer edges get
    // no line.
    for (int x = 1; x < s.columns; ++x) {
        for (int y = 0; y < s.rows; ++y) {
            cairo_move_to(cr, x * s.cellWidth, (y + gap) * s.cellHeight);
            cairo_line_to(cr, x * s.cellWidth, (y + 1 - gap) * s.cellHeight);
        }
    }
    for (int y = 1; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            cairo_move_to(cr, (x + gap) * s.cellWidth, y * s.cellHeight);
            cairo_line_to(cr, (x + 1 - gap) * s.cellWidth, y * s.cellHeight);
        }
    }
    setColour(cr, {0.93, 0.93, 0.88}, 0.55);
    cairo_set_line_width(cr, std::max(1.0, 0.035 * u));
    cairo_stroke(cr);
}

// The slabs are drawn over the full cells first and the kerb then covers their outer rim, so the
// kerb follows the outline of the whole wall and does not run between two neighbouring wall cells.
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
    // The stroke is centred on an outline set in by half its width, so the kerb reaches from the
    // wall's edge to 0.16 of the unit inside. The thin dark line that follows is set in by just
    // that much and marks the kerb's inner side.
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

void iceFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb ice = t.colours.floor;
    patternHandle sheen = linearGradient(0, 0, s.width(), s.height());
    addStop(sheen.get(), 0, lighter(ice, 0.14));
    addStop(sheen.get(), 1, darker(ice, 0.18));
    cairo_set_source(cr, sheen.get());
    cairo_paint(cr);
    paintTiles(cr, s, ice, 0.1, 0.3, 0.45);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            noise n(x, y, 9);
            const box c = cellBox(s, {x, y});
            if (n.next() < 0.5) {
                // A crack: a few straight runs, white with a dark side.
                double cx = n.between(c.left + 0.15 * u, c.right - 0.15 * u);
                double cy = n.between(c.top + 0.15 * u, c.bottom - 0.15 * u);
                double angle = n.between(0, 2 * M_PI);
                cairo_move_to(cr, cx, cy);
                for (int k = 0; k < 3; ++k) {
                    angle += n.between(-0.9, 0.9);
                    const double length = n.between(0.12, 0.25) * u;
                    // Clamping keeps the crack 3 pixels inside its cell, so it never crosses a
                    // seam; a run that would leave is bent along the border. std::clamp needs its
                    // lower limit not to exceed the upper, so a cell has to be at least 6 pixels
                    // wide and high.
                    cx = std::clamp(cx + length * std::cos(angle), c.left + 3, c.right - 3);
                    cy = std::clamp(cy + length * std::sin(angle), c.top + 3, c.bottom - 3);
                    cairo_line_to(cr, cx, cy);
                }
                // The path was fixed before the shift, so the dark stroke lies where the crack was
                // built, while the copy is read in the shifted coordinates: a point at (10, 10) is
                // copied as (9.5, 9). Appended after the restore, the white line therefore lies
                // half a pixel left and one pixel above its dark side.
                cairo_save(cr);
                cairo_translate(cr, 0.5, 1);
                cairo_path_t* crack = cairo_copy_path(cr);
                setColour(cr, darker(ice, 0.4), 0.25);
                cairo_set_line_width(cr, std::max(1.0, 0.015 * u));
                cairo_stroke(cr);
                cairo_restore(cr);
                cairo_append_path(cr, crack);
                cairo_path_destroy(crack);
                setColour(cr, {1, 1, 1}, 0.45);
                cairo_set_line_width(cr, std::max(1.0, 0.015 * u));
                cairo_stroke(cr);
            }
            if (n.next() < 0.35) {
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

// The order matters: drifts over a slightly darkened base, then the bevel with its blue shade, and
// the glints last so that neither dulls them. All of it stays in the clip opened by beginWall,
// which the final restore closes.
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
            // The light's centre sits a tenth of the radius above the circle's, so a drift is
            // brightest towards its top. It fades to nothing at the rim, which hides where the
            // circle ends and lets drifts overlap softly.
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
        // A second noise with its own number, so the glints do not depend on how many values the
        // drifts used.
        noise n(p.x, p.y, 11);
        paintSpeckle(cr, cellBox(s, p), n, 8, 0.008 * u, 0.018 * u, {0.6, 0.75, 0.95}, {1, 1, 1},
                     0.9);
    }
    cairo_restore(cr);
}

void sandFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb sand = t.colours.floor;
    paintBoardShade(cr, s, sand, 0.05, 0.1);
    // Ripples the wind leaves, a shaded side under a lit crest.
    int line = 0;
    for (double y = 0.1 * u; y < s.height() + u; y += 0.17 * u, ++line) {
        noise n(line, 0, 12);
        // These are kept in variables because the ripple is drawn twice. The lit crest has to
        // repeat the shaded line exactly, 0.025 of the unit higher, or the two would drift apart
        // along the board.
        const double amplitude = n.between(0.02, 0.04) * u, wave = n.between(0.5, 0.8) * u;
        const double phase = n.between(0, 6.28);
        wavyLine(cr, 0, y, s.width(), true, amplitude, wave, phase);
        setColour(cr, darker(sand, 0.2), 0.4);
        cairo_set_line_width(cr, 0.03 * u);
        cairo_stroke(cr);
        wavyLine(cr, 0, y - 0.025 * u, s.width(), true, amplitude, wave, phase);
        setColour(cr, lighter(sand, 0.4), 0.45);
        cairo_set_line_width(cr, 0.018 * u);
        cairo_stroke(cr);
    }
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            noise n(x, y, 13);
            paintSpeckle(cr, cellBox(s, {x, y}), n, 45, 0.006 * u, 0.014 * u, darker(sand, 0.4),
                         lighter(sand, 0.5), 0.5);
        }
    }
    paintGridLines(cr, s, darker(sand, 0.35), 0.28, std::max(1.0, 0.018 * u));
}

// Each block leaves 0.035 of the unit free on its sides, so the dark backing shows as a joint of
// 0.07 between two blocks. The tone is drawn once per block, and its face, bands, specks and rim
// derive from it.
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
            // Each band stays in its own third of the block, so they are spread out. For a height
            // of 90 the second one lies between 90 * 1.15 / 3 = 34.5 and 90 * 1.75 / 3 = 52.5 from
            // the top.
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

// Rows are painted from the top, so a plank covers grain that strayed down from the one above, and
// the seam at its top is drawn over both. The shading and the studs wait until the planks are
// done.
void darkWoodFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb wood = t.colours.floor;
    // A plank a row, each of its own shade, butted every three cells.
    for (int y = 0; y < s.rows; ++y) {
        noise n(y, 0, 15);
        // The factor 1.0 turns whole-number products into doubles; inside braces C++ rejects a
        // narrowing conversion from a non-constant int.
        const box row{0, y * 1.0 * s.cellHeight, 1.0 * s.width(), (y + 1) * 1.0 * s.cellHeight};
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
        // The first joint moves one cell per row: row 0 has joints at 0, 3, 6, row 1 at 1, 4, 7
        // and row 2 at 2, 5, 8, so joints of neighbouring planks do not line up.
        for (int x = y % 3; x < s.columns; x += 3) {
            cairo_move_to(cr, x * s.cellWidth, row.top);
            cairo_line_to(cr, x * s.cellWidth, row.bottom);
        }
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
    cairo_paint(cr);
    // Brass studs where the cells meet, so the grid reads on the dark wood.
    const rgb brass = t.colours.wall;
    // Studs go on the inner crossings only, none on the board's border. They take the colour of
    // the theme's walls, and the highlight is set a third of the radius up and left.
    for (int y = 1; y < s.rows; ++y) {
        for (int x = 1; x < s.columns; ++x) {
            const double cx = x * s.cellWidth, cy = y * s.cellHeight, r = 0.04 * u;
            patternHandle stud = radialGradient(cx - r / 3, cy - r / 3, 0, cx, cy, r);
            addStop(stud.get(), 0, lighter(brass, 0.6));
            addStop(stud.get(), 1, darker(brass, 0.3));
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            cairo_set_source(cr, stud.get());
            cairo_fill(cr);
        }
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
        // Light and dark stops alternate along the diagonal, which gives the plate the look of a
        // reflection and not of a plain slope.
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
        // The rim's path is set 0.05 of the unit inside the plate, yet its gradient still spans
        // the whole plate, so its light agrees with that of the face.
        roundedRectangle(cr, x + 0.05 * u, y + 0.05 * u, w - 0.1 * u, h - 0.1 * u, 0.05 * u);
        strokeRim(cr, x, y, w, h, brass, std::max(1.0, 0.02 * u), 0.7);
        // Rivets in the corners.
        for (int k = 0; k < 4; ++k) {
            // The lowest bit of `k` picks left or right and `k < 2` the upper pair: 0 is top left,
            // 1 top right, 2 bottom left, 3 bottom right. The shadow, a little lower and to the
            // right, is filled before the head that covers most of it.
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

void marbleFloor(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    const double u = unit(s);
    const rgb marble = t.colours.floor;
    setColour(cr, marble);
    cairo_paint(cr);
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            noise n(x, y, 16);
            const box c = cellBox(s, {x, y});
            cairo_rectangle(cr, c.left, c.top, c.width(), c.height());
            setColour(cr, varied(marble, n, 0.025));
            cairo_fill(cr);
        }
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The veins come after all the tiles, since a tile painted later would cut them off. The round
    // caps, which soften their ends, are set here because paintVeins leaves the cap to its caller.
    paintVeins(cr, s, 1, {0.45, 0.45, 0.5}, 0.45, 0.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    patternHandle polish = linearGradient(0, 0, s.width(), s.height());
    addStop(polish.get(), 0, {1, 1, 1}, 0.15);
    addStop(polish.get(), 1, {0, 0, 0}, 0.08);
    cairo_set_source(cr, polish.get());
    cairo_paint(cr);
    paintGridLines(cr, s, darker(marble, 0.35), 0.55, std::max(1.0, 0.02 * u));
}

void marbleWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                 const std::vector<position>& cells) {
    const double u = unit(s);
    const rgb marble = t.colours.wall;
    const std::vector<outlineLoop> loops = outlineOf(cells);
    paintWallShadow(cr, s, loops, 0.03 * u, 0.06 * u, {0, 0, 0}, 0.3, 0.05 * u);
    cairo_save(cr);
    // The clip is set by hand and not by beginWall because the base here is a gradient and not one
    // colour. It has to stay on until the end: the veins run over the whole board, and the clip
    // alone keeps them off the floor.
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
    // The slab joints are drawn over clouds and veins, so the pattern continues behind them from
    // one slab to the next. The half-pixel inset keeps the outline inside its own cell.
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

// The unit and the seed have no names because a plain gradient needs neither; they are there so
// that the function fits the `body` pointer of themePainters. The fill uses up the caller's path.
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
    // Each step is at least 0.15 of the unit, so the loop ends as long as the unit is positive.
    // The two ends of a line are moved separately by up to 0.03, which tilts it slightly.
    for (double y = part.top + n.between(0.1, 0.3) * u; y < part.bottom;
         y += n.between(0.15, 0.3) * u) {
        cairo_move_to(cr, part.left, y + n.between(-0.03, 0.03) * u);
        cairo_line_to(cr, part.right, y + n.between(-0.03, 0.03) * u);
        // The grain's alpha is multiplied by the block's, here and in the other bodies, so the
        // marks fade along with a translucent block.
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
    // `span` is the side the lines are spaced over and `length` the one they follow. A square part
    // counts as lying across.
    const double span = across ? part.height() : part.width();
    const double length = across ? part.width() : part.height();
    // For a part 300 by 100 with a unit of 100, the lines start at 2 and follow 3 to 7 pixels
    // apart, which makes between 14 and 33 of them. The clip set by beginBody trims their ends.
    for (double k = 0.02 * u; k < span; k += n.between(0.03, 0.07) * u) {
        if (across) {
            wavyLine(cr, part.left, part.top + k, length, true, n.between(0.005, 0.025) * u,
                     n.between(0.5, 1.5) * u, n.between(0, 6.28));
        } else {
            wavyLine(cr, part.left + k, part.top, length, false, n.between(0.005, 0.025) * u,
                     n.between(0.5, 1.5) * u, n.between(0, 6.28));
        }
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
    // The streak is measured in units and not by the part, so it is equally wide on short and long
    // blocks. With a unit of 100 it crosses the part's top side from 60 to 120 pixels from the
    // left, brightest at 84. Beyond the outer stops the gradient stays transparent and leaves the
    // body as it is.
    addStop(streak.get(), 0.25, {1, 1, 1}, 0);
    addStop(streak.get(), 0.35, {1, 1, 1}, 0.35 * alpha);
    addStop(streak.get(), 0.5, {1, 1, 1}, 0);
    cairo_set_source(cr, streak.get());
    cairo_paint(cr);
    noise n(seed);
    paintSpeckle(cr, part, n, 12, 0.006 * u, 0.014 * u, lighter(colour, 0.5), {1, 1, 1},
                 0.35 * alpha);
    cairo_restore(cr);
}

void grainyBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed) {
    patternHandle body = downwards(part, lighter(colour, 0.16), darker(colour, 0.22), alpha);
    beginBody(cr, body.get());
    noise n(seed);
    // The count follows the area, 30 grains per square unit, so large and small parts look equally
    // rough: 200 by 100 pixels with a unit of 100 get 60.
    const int grains = static_cast<int>(30 * part.width() * part.height() / (u * u));
    paintSpeckle(cr, part, n, grains, 0.006 * u, 0.014 * u, darker(colour, 0.35),
                 lighter(colour, 0.35), 0.45 * alpha);
    cairo_restore(cr);
}

// The same idea as the brass plates, light and dark in turn along the diagonal, but stretched over
// the whole part. The signature carries a unit and a seed that it does not use.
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
    // One slope for both veins keeps them roughly parallel. On a part 200 wide a slope of 0.5
    // lowers the right end by 100 pixels, give or take 0.3 of the unit; what leaves the part is
    // cut by the clip.
    const double slope = n.between(-0.6, 0.6);
    for (int k = 0; k < 2; ++k) {
        const double y0 = n.between(part.top, part.bottom);
        const double y1 = y0 + slope * part.width() + n.between(-0.3, 0.3) * u;
        cairo_move_to(cr, part.left, y0);
        cairo_curve_to(cr, part.left + part.width() / 3, n.between(y0, y1) + 0.15 * u,
                       part.left + 2 * part.width() / 3, n.between(y0, y1) - 0.15 * u, part.right,
                       y1);
        // As in paintVeins, a copy lets the wide faint halo and the fine core follow the same
        // curve, and it is freed here once appended.
        cairo_path_t* vein = cairo_copy_path(cr);
        const double width = n.between(0.01, 0.022) * u;
        setColour(cr, lighter(colour, 0.6), 0.12 * alpha);
        cairo_set_line_width(cr, width * 6);
        cairo_stroke(cr);
        cairo_append_path(cr, vein);
        cairo_path_destroy(vein);
        setColour(cr, lighter(colour, 0.6), n.between(0.3, 0.5) * alpha);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}
