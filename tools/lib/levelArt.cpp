// Pictures of a level: its board and walls, its movable pieces, and small views for the browser.
#include "levelArt.hpp"

#include "cellBoard.hpp"
#include "niveau.hpp"
#include "outline.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Handed out in order to the movable pieces that have targets; sceneOf starts again at the first
// entry when the table runs out.
const rgb targetColours[] = {
    {0.85, 0.22, 0.22}, // red
    {0.22, 0.47, 0.86}, // blue
    {0.23, 0.68, 0.33}, // green
    {0.94, 0.66, 0.16}, // amber
    {0.60, 0.36, 0.80}, // violet
    {0.14, 0.66, 0.68}, // teal
    {0.90, 0.42, 0.64}, // pink
    {0.93, 0.45, 0.16}, // orange
};
// For pieces without targets, so that a strong colour means the piece has somewhere to go.
const rgb plainColour{0.70, 0.62, 0.50};
const rgb floorColour{0.17, 0.19, 0.24};
const rgb stoneColour{0.56, 0.53, 0.49};

// The shorter side of a cell. Insets, corner radii and most stroke widths are fractions of it, so
// they keep their proportions on cells that are not square: 40 x 30 cells give 30.
double unit(const levelScene& s) {
    return std::min(s.cellWidth, s.cellHeight);
}

// Clips to the cells themselves, so nothing of a piece spills into cells it does not cut.
void clipToCells(cairo_t* cr, const levelScene& s, const std::vector<position>& cells) {
    // All rectangles join one path, so the clip is their union. cairo_clip can only narrow the
    // clip in force, so the caller must wrap this in cairo_save and cairo_restore.
    for (const position& p : cells) {
        cairo_rectangle(cr, p.x * s.cellWidth, p.y * s.cellHeight, s.cellWidth, s.cellHeight);
    }
    cairo_clip(cr);
}

struct box {
    double left, top, right, bottom;
};

// Bounding box in scene units. Cells (1,0) and (2,0) of 40 x 40 give left 40, top 0, right 120,
// bottom 40.
box boundsOf(const levelScene& s, const std::vector<position>& cells) {
    // Starts inside out so that the first cell sets all four edges. An empty list would return
    // this inverted box.
    box b{1e9, 1e9, -1e9, -1e9};
    for (const position& p : cells) {
        b.left = std::min<double>(b.left, p.x * s.cellWidth);
        b.top = std::min<double>(b.top, p.y * s.cellHeight);
        b.right = std::max<double>(b.right, (p.x + 1) * s.cellWidth);
        b.bottom = std::max<double>(b.bottom, (p.y + 1) * s.cellHeight);
    }
    return b;
}

// cairo_paint fills the whole clip region, so the caller has to limit the clip to the level first.
void paintFloor(cairo_t* cr, const levelScene& s) {
    const double u = unit(s);
    patternHandle shade = linearGradient(0, 0, 0, s.height());
    addStop(shade.get(), 0, lighter(floorColour, 0.06));
    addStop(shade.get(), 1, darker(floorColour, 0.25));
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);
    // Every cell a faintly raised tile, so the grid is readable under the pieces.
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            roundedRectangle(cr, x * s.cellWidth + 1.5, y * s.cellHeight + 1.5, s.cellWidth - 3,
                             s.cellHeight - 3, 0.14 * u);
        }
    }
    // All tiles form one path, filled here and kept for the stroke below. Each tile is 1.5 in from
    // its cell's edges, which leaves a seam 3 wide between neighbours.
    setColour(cr, lighter(floorColour, 0.08), 0.55);
    cairo_fill_preserve(cr);
    setColour(cr, darker(floorColour, 0.5), 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The cells of all immovable pieces are pooled first, so walls that touch share one outline even
// when they belong to different pieces.
void paintWalls(cairo_t* cr, const levelScene& s) {
    const double u = unit(s);
    std::vector<position> cells;
    for (const pieceArt& p : s.pieces) {
        if (!p.movable) {
            cells.insert(cells.end(), p.cells.begin(), p.cells.end());
        }
    }
    if (cells.empty()) {
        return;
    }
    // Mortar under the whole wall, then one bevelled stone per cell.
    outlinePath(cr, outlineOf(cells), s.cellWidth, s.cellHeight, 0, 0.1 * u, 0);
    setColour(cr, darker(stoneColour, 0.55));
    cairo_fill(cr);
    for (const position& p : cells) {
        const double x = p.x * s.cellWidth + 1.5, y = p.y * s.cellHeight + 1.5;
        const double w = s.cellWidth - 3, h = s.cellHeight - 3;
        patternHandle face = linearGradient(x, y, x + w * 0.4, y + h);
        addStop(face.get(), 0, lighter(stoneColour, 0.22));
        addStop(face.get(), 1, darker(stoneColour, 0.18));
        roundedRectangle(cr, x, y, w, h, 0.12 * u);
        cairo_set_source(cr, face.get());
        cairo_fill_preserve(cr);
        // Light at the top left and dark at the bottom right, with a fully transparent middle stop
        // that lets the face show through. This makes the stone look raised.
        patternHandle rim = linearGradient(x, y, x + w, y + h);
        addStop(rim.get(), 0, lighter(stoneColour, 0.6), 0.9);
        addStop(rim.get(), 0.5, stoneColour, 0.0);
        addStop(rim.get(), 1, darker(stoneColour, 0.6), 0.9);
        cairo_set_source(cr, rim.get());
        cairo_set_line_width(cr, std::max(1.0, 0.05 * u));
        cairo_stroke(cr);
    }
}

// One path serves the opaque base, the tint and the dashed edge, so the first two fills must
// preserve it. The last stroke consumes it.
void paintTargetShape(cairo_t* cr, const levelScene& s, const std::vector<position>& cells,
                      rgb colour) {
    const double u = unit(s);
    const std::vector<outlineLoop> loops = outlineOf(cells);
    outlinePath(cr, loops, s.cellWidth, s.cellHeight, 0.12 * u, 0.2 * u, 0.06 * u);
    // Covers the tile seams, so a ghost of several cells reads as one piece.
    setColour(cr, lighter(floorColour, 0.05));
    cairo_fill_preserve(cr);
    setColour(cr, colour, 0.25);
    cairo_fill_preserve(cr);
    setColour(cr, lighter(colour, 0.15), 0.95);
    cairo_set_line_width(cr, std::max(1.5, 0.06 * u));
    const double dash[] = {0.16 * u, 0.09 * u};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // The dash pattern is part of the cairo state and outlives the stroke. Without this reset,
    // later outlines on the same context would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A block whose every square has one target shows one ghost of its shape there; otherwise each
// target cell is marked on its own, since the squares may end up apart.
void paintTargets(cairo_t* cr, const levelScene& s) {
    for (const pieceArt& p : s.pieces) {
        if (!p.movable) {
            continue;
        }
        // all_of is true for an empty list, hence the separate test for empty targets. Target
        // lists {(3,1)} and {(4,1)} give one ghost two cells wide; {(3,1), (5,1)} and {(4,1)} give
        // three single marks. A square with an empty list also leads to single marks.
        const bool oneEach =
            !p.targets.empty() && std::all_of(p.targets.begin(), p.targets.end(),
                                              [](const auto& t) { return t.size() == 1; });
        if (oneEach) {
            std::vector<position> ghost;
            for (const auto& t : p.targets) {
                ghost.push_back(t.front());
            }
            paintTargetShape(cr, s, ghost, p.colour);
            continue;
        }
        for (const auto& t : p.targets) {
            for (const position& cell : t) {
                paintTargetShape(cr, s, {cell}, p.colour);
            }
        }
    }
}

// A double-headed arrow along one axis, centred on (cx, cy).
void arrowPath(cairo_t* cr, double cx, double cy, double length, double u, bool horizontal) {
    // Only builds the path; the caller sets the colour and fills. The length should exceed two
    // heads, 0.34 * u, or the heads would overlap.
    const double half = length / 2, shaft = 0.055 * u, head = 0.17 * u, wing = 0.15 * u;
    // Drawn horizontally, turned for a vertical one.
    const double xs[] = {-half, -half + head, -half + head, half - head,  half - head,
                         half,  half - head,  half - head,  -half + head, -half + head};
    // The points run from the left tip along the upper edge to the right tip and back underneath.
    // Swapping x and y gives the vertical arrow, which works because the shape is symmetric about
    // its axis.
    const double ys[] = {0, -wing, -shaft, -shaft, -wing, 0, wing, shaft, shaft, wing};
    // Drops the current point, so the first cairo_line_to acts as a move and no stray line joins
    // the arrow to an earlier path.
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double x = horizontal ? xs[i] : ys[i];
        const double y = horizontal ? ys[i] : xs[i];
        cairo_line_to(cr, cx + x, cy + y);
    }
    cairo_close_path(cr);
}

// The sign goes on the longest straight run of cells along the block's axis, so it stays
// inside the piece whatever its shape.
void paintDirectionSign(cairo_t* cr, const levelScene& s, const pieceArt& p) {
    // Pieces not bound to a single axis get no sign.
    if (p.direction != horizontalOnly && p.direction != verticalOnly) {
        return;
    }
    const double u = unit(s);
    const bool horizontal = p.direction == horizontalOnly;
    auto has = [&](int x, int y) {
        return std::any_of(p.cells.begin(), p.cells.end(),
                           [&](const position& c) { return c.x == x && c.y == y; });
    };
    // Needs at least one cell. sceneOf guarantees this by skipping pieces without squares.
    position runStart = p.cells.front();
    int runLength = 0;
    for (const position& c : p.cells) {
        const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
        // A cell with a neighbour before it lies inside a run that is measured from its first
        // cell, so each run is counted once.
        if (has(c.x - dx, c.y - dy)) {
            continue;
        }
        int length = 1;
        while (has(c.x + length * dx, c.y + length * dy)) {
            ++length;
        }
        // Strictly longer, so of several equal runs the one met first in the cell list keeps the
        // sign.
        if (length > runLength) {
            runStart = c;
            runLength = length;
        }
    }
    // Middle of the run along the axis, middle of the cell across it. A horizontal run of 3 from x
    // = 2 with cells 40 wide is centred at (2 + 1.5) * 40 = 140.
    const double cx = horizontal ? (runStart.x + runLength / 2.0) * s.cellWidth
                                 : (runStart.x + 0.5) * s.cellWidth;
    const double cy = horizontal ? (runStart.y + 0.5) * s.cellHeight
                                 : (runStart.y + runLength / 2.0) * s.cellHeight;
    const double span = runLength * (horizontal ? s.cellWidth : s.cellHeight);
    // Leaves 0.18 * u free at each end and stops growing at 1.4 * u. With 40 x 40 cells, one cell
    // gives 25.6 and two or more give 56.
    const double length = std::min(span - 0.36 * u, 1.4 * u);
    // A slightly shifted dark copy goes down first and serves as the shadow of the light arrow.
    arrowPath(cr, cx + 0.03 * u, cy + 0.04 * u, length, u, horizontal);
    setColour(cr, darker(p.colour, 0.6), 0.55);
    cairo_fill(cr);
    arrowPath(cr, cx, cy, length, u, horizontal);
    setColour(cr, lighter(p.colour, 0.85), 0.95);
    cairo_fill(cr);
}

// Rising diagonals across the box. They run past its left and right edges, so the caller must have
// clipped to the piece's shape.
void paintHatching(cairo_t* cr, const box& b, double u, rgb colour) {
    const double gap = 0.2 * u;
    setColour(cr, lighter(colour, 0.45), 0.55);
    cairo_set_line_width(cr, 0.07 * u);
    // Starts one box height to the left, because each line moves that far right on its way up;
    // starting at b.left would leave the upper left corner bare.
    for (double x = b.left - (b.bottom - b.top); x < b.right; x += gap) {
        cairo_move_to(cr, x, b.bottom);
        cairo_line_to(cr, x + (b.bottom - b.top), b.top);
    }
    cairo_stroke(cr);
}

// Layers go from bottom to top: shadow, body, dark edge, light rim, direction sign. A nonzero
// solidity makes the body translucent and hatched and weakens the shadow and the rim.
void paintPiece(cairo_t* cr, const levelScene& s, const pieceArt& p) {
    const double u = unit(s);
    const double inset = 0.06 * u, radius = 0.22 * u, innerRadius = 0.08 * u;
    const bool ghostly = p.solidity != 0;
    const std::vector<outlineLoop> loops = outlineOf(p.cells);
    const box b = boundsOf(s, p.cells);

    cairo_save(cr);
    clipToCells(cr, s, p.cells);

    // This inner save confines the shift to the shadow; the body must be drawn at the unshifted
    // place.
    cairo_save(cr);
    cairo_translate(cr, 0.025 * u, 0.045 * u);
    outlinePath(cr, loops, s.cellWidth, s.cellHeight, inset, radius, innerRadius);
    cairo_set_source_rgba(cr, 0, 0, 0, ghostly ? 0.15 : 0.4);
    cairo_fill(cr);
    cairo_restore(cr);

    // The gradient spans the bounding box of the whole piece, so the shading runs on across its
    // cells instead of restarting in each.
    patternHandle body = linearGradient(0, b.top, 0, b.bottom);
    addStop(body.get(), 0, lighter(p.colour, 0.28), ghostly ? 0.5 : 1);
    addStop(body.get(), 1, darker(p.colour, 0.18), ghostly ? 0.42 : 1);
    outlinePath(cr, loops, s.cellWidth, s.cellHeight, inset, radius, innerRadius);
    cairo_set_source(cr, body.get());
    if (ghostly) {
        // The fill keeps the path so that it can become the clip for the hatching. The restore
        // then lifts that clip, which would otherwise cut off the outer half of the edge stroke.
        cairo_save(cr);
        cairo_fill_preserve(cr);
        cairo_clip(cr);
        paintHatching(cr, b, u, p.colour);
        cairo_restore(cr);
    } else {
        cairo_fill(cr);
    }
    // The path has been used up in both branches above, so it is built again.
    outlinePath(cr, loops, s.cellWidth, s.cellHeight, inset, radius, innerRadius);
    setColour(cr, darker(p.colour, 0.5), 0.95);
    cairo_set_line_width(cr, std::max(1.0, 0.035 * u));
    cairo_stroke(cr);

    // A light rim along the top and left, fading out downwards.
    const double rim = inset + 0.06 * u;
    outlinePath(cr, loops, s.cellWidth, s.cellHeight, rim, radius - 0.04 * u, innerRadius);
    patternHandle shine = linearGradient(0, b.top, 0, b.bottom);
    addStop(shine.get(), 0, {1, 1, 1}, ghostly ? 0.35 : 0.55);
    addStop(shine.get(), 0.6, {1, 1, 1}, 0);
    cairo_set_source(cr, shine.get());
    cairo_set_line_width(cr, std::max(1.0, 0.04 * u));
    cairo_stroke(cr);

    paintDirectionSign(cr, s, p);
    cairo_restore(cr);
}

void paintLevel(cairo_t* cr, const levelScene& s) {
    paintBackground(cr, s);
    paintForeground(cr, s);
}

// Draws the level at its start into a w x h area, scaled to fit and centred.
void paintScaled(cairo_t* cr, const levelScene& s, double x, double y, double w, double h) {
    // The smaller ratio keeps the proportions and makes both sides fit. A 400 x 300 scene in a 200
    // x 200 area gets scale 0.5, is drawn 200 x 150 and starts 25 below the top. The scene's width
    // and height must not be zero.
    const double scale = std::min(w / s.width(), h / s.height());
    cairo_save(cr);
    // Translate before scaling, so the offset counts in units of the target area and not in scaled
    // scene units.
    cairo_translate(cr, x + (w - s.width() * scale) / 2, y + (h - s.height() * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, s.width(), s.height());
    cairo_clip(cr);
    paintLevel(cr, s);
    cairo_restore(cr);
}

} // namespace

// Turns a level into the plain data the painters use. Pieces keep the order of the board, which is
// also the drawing order. A level that readCells rejects ends in a std::runtime_error carrying its
// message.
levelScene sceneOf(const niveau& level, const levelLooks& looks) {
    cellBoard board;
    std::string problem;
    if (!readCells(level, board, problem)) {
        throw std::runtime_error(problem);
    }
    levelScene scene;
    scene.cellWidth = level.sizex;
    scene.cellHeight = level.sizey;
    scene.columns = level.casex;
    scene.rows = level.casey;
    scene.theme = looks.theme;
    scene.caption = looks.caption;
    scene.emblem = looks.emblem;
    auto positions = [](const std::vector<cell>& cells) {
        std::vector<position> out;
        for (const cell& c : cells) {
            out.emplace_back(c.x, c.y);
        }
        return out;
    };
    size_t coloured = 0;
    for (const piece& p : board.pieces) {
        if (p.squares.empty()) {
            continue;
        }
        pieceArt art;
        art.movable = p.movable;
        art.direction = p.direction;
        art.solidity = p.solidity;
        art.cells = positions(p.squares);
        const bool hasTargets = std::any_of(p.targets.begin(), p.targets.end(),
                                            [](const auto& t) { return !t.empty(); });
        if (hasTargets && p.movable) {
            // Empty lists are copied too, so targets keeps one entry for each list of the board's
            // piece; paintTargets relies on this to notice a square without a target.
            for (const std::vector<cell>& t : p.targets) {
                art.targets.push_back(positions(t));
            }
            // The counter advances only for pieces coloured here, so walls and plain pieces use up
            // no colour. The ninth such piece gets index 8 % 8 = 0, the first colour again.
            art.colour = targetColours[coloured++ % std::size(targetColours)];
        } else {
            art.colour = plainColour;
        }
        scene.pieces.push_back(std::move(art));
    }
    // Looks at the last piece that was kept, after those without squares were dropped. If that one
    // is immovable, no other piece is marked in its place.
    if (looks.key != 0 && !scene.pieces.empty() && scene.pieces.back().movable)
        scene.pieces.back().key = true;
    return scene;
}

// The order matters: the floor covers everything within the clip, so walls and targets have to
// follow it.
void paintBackground(cairo_t* cr, const levelScene& s) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, s.width(), s.height());
    cairo_clip(cr);
    paintFloor(cr, s);
    paintWalls(cr, s);
    paintTargets(cr, s);
    cairo_restore(cr);
}

// Paints no floor, so whatever is already on the surface stays visible between the pieces and
// through the translucent ones. Later pieces land on top of earlier ones.
void paintForeground(cairo_t* cr, const levelScene& s) {
    for (const pieceArt& p : s.pieces) {
        if (p.movable) {
            paintPiece(cr, s, p);
        }
    }
}

// Has the same size and origin as foregroundPicture, so the two can be laid over each other
// without an offset.
canvas backgroundPicture(const levelScene& scene) {
    canvas c(scene.width(), scene.height());
    paintBackground(c.cr(), scene);
    return c;
}

canvas foregroundPicture(const levelScene& scene) {
    canvas c(scene.width(), scene.height());
    paintForeground(c.cr(), scene);
    return c;
}

// If the level's proportions differ from the snapshot's, strips on two opposite sides stay
// unpainted.
canvas snapshotPicture(const levelScene& scene) {
    canvas c(snapshotWidth, snapshotHeight);
    paintScaled(c.cr(), scene, 0, 0, snapshotWidth, snapshotHeight);
    return c;
}

canvas coverPicture(const levelScene& firstLevel) {
    canvas c(coverSize, coverSize);
    cairo_t* cr = c.cr();
    patternHandle backdrop = radialGradient(coverSize * 0.5, coverSize * 0.35, 10, coverSize * 0.5,
                                            coverSize * 0.5, coverSize * 0.75);
    addStop(backdrop.get(), 0, {0.24, 0.28, 0.36});
    addStop(backdrop.get(), 1, {0.07, 0.08, 0.11});
    cairo_set_source(cr, backdrop.get());
    cairo_paint(cr);
    roundedRectangle(cr, 3.5, 3.5, coverSize - 7, coverSize - 7, 14);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    const double margin = 16, room = coverSize - 2 * margin;
    // The fitted size is worked out here because the shadow needs it before the level is drawn.
    // paintScaled then gets an area of exactly the level's proportions, so it arrives at the same
    // scale and adds no centring offset.
    const double scale = std::min(room / firstLevel.width(), room / firstLevel.height());
    const double w = firstLevel.width() * scale, h = firstLevel.height() * scale;
    const double x = (coverSize - w) / 2, y = (coverSize - h) / 2;
    roundedRectangle(cr, x + 2, y + 4, w, h, 4);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    paintScaled(cr, firstLevel, x, y, w, h);
    return c;
}
