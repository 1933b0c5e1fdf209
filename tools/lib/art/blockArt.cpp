// Movable blocks as they are drawn: raised and lit part by part, hatched when they pass
// through others, and the cars and lorries of a car park.
#include "blockArt.hpp"

#include "levelScene.hpp"
#include "levelTheme.hpp"
#include "outline.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Paints a movable block on a cairo context, either as raised material or, when it is a solid
// straight run sliding along its own axis, as a car or lorry. paintVehicleOrBlock makes that
// choice through isVehicle. paintBlock stacks shadow, body, hatching, edge and rim for each part,
// then adds one direction sign for the whole block. The vehicle painters draw along +x in a frame
// that paintVehicleOrBlock has already moved and turned. Both routes clip to the block's cells
// between a save and a restore, so the caller gets its clip and transform back. Sizes are
// fractions of unit(s), and a material's seed comes from its part's first cell.
std::uint32_t seedOf(const position& p) {
    return static_cast<std::uint32_t>(p.x) * 131u + static_cast<std::uint32_t>(p.y) * 977u + 7u;
}

// A double-headed arrow along one axis, centred on (cx, cy).
void arrowPath(cairo_t* cr, double cx, double cy, double length, double u, bool horizontal) {
    const double half = length / 2, shaft = 0.055 * u, head = 0.17 * u, wing = 0.15 * u;
    // Drawn horizontally, turned for a vertical one.
    const double xs[] = {-half, -half + head, -half + head, half - head,  half - head,
                         half,  half - head,  half - head,  -half + head, -half + head};
    const double ys[] = {0, -wing, -shaft, -shaft, -wing, 0, wing, shaft, shaft, wing};
    // Without a current point, the first cairo_line_to below acts as a move, so the arrow is not
    // joined to an earlier path.
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double x = horizontal ? xs[i] : ys[i];
        const double y = horizontal ? ys[i] : xs[i];
        cairo_line_to(cr, cx + x, cy + y);
    }
    cairo_close_path(cr);
}

// The longest straight run of a block's cells along an axis: its first cell and length.
std::pair<position, int> longestRun(const std::vector<position>& cells, bool horizontal) {
    const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
    // The first cell is read unconditionally, so the list must not be empty.
    position start = cells.front();
    int best = 0;
    for (const position& c : cells) {
        // A cell with a neighbour just before it lies inside a run that is measured from its
        // start, so it is skipped. For (0,0), (1,0), (1,1) taken horizontally, only (0,0) and
        // (1,1) start runs, of lengths 2 and 1.
        if (contains(cells, c.x - dx, c.y - dy)) {
            continue;
        }
        int length = 1;
        while (contains(cells, c.x + length * dx, c.y + length * dy)) {
            ++length;
        }
        // The strict comparison keeps the earliest run in the cells' order when two are equally
        // long.
        if (length > best) {
            start = c;
            best = length;
        }
    }
    return {start, best};
}

// The sign goes on the longest straight run of cells along the block's axis, so it stays
// inside the block whatever its shape.
void paintDirectionSign(cairo_t* cr, const levelScene& s, const sceneBlock& p) {
    // A block that is not bound to a single axis gets no sign.
    if (p.direction != horizontalOnly && p.direction != verticalOnly) {
        return;
    }
    const double u = unit(s);
    const bool horizontal = p.direction == horizontalOnly;
    const auto [runStart, runLength] = longestRun(p.cells, horizontal);
    // Along the axis the centre is the middle of the run, across it the middle of the cell: a
    // horizontal run of 3 from x = 2 is centred at 3.5 cells.
    const double cx =
        horizontal ? (runStart.x + runLength / 2.0) * s.sizex : (runStart.x + 0.5) * s.sizex;
    const double cy =
        horizontal ? (runStart.y + 0.5) * s.sizey : (runStart.y + runLength / 2.0) * s.sizey;
    const double span = runLength * (horizontal ? s.sizex : s.sizey);
    // The arrow leaves 0.18 u free at either end of the run and stops growing at 1.4 u. With
    // square cells one cell gives 0.64 u, while two would give 1.64 u and are cut to 1.4 u.
    const double length = std::min(span - 0.36 * u, 1.4 * u);
    // A darker copy, shifted down and to the right, goes first so that the light arrow painted
    // over it seems raised.
    arrowPath(cr, cx + 0.03 * u, cy + 0.04 * u, length, u, horizontal);
    setColour(cr, darker(p.colour, 0.6), 0.55);
    cairo_fill(cr);
    arrowPath(cr, cx, cy, length, u, horizontal);
    setColour(cr, lighter(p.colour, 0.85), 0.95);
    cairo_fill(cr);
}

// Which way a vehicle faces: towards its target when it has one, else by its place, so that
// a car park's vehicles do not all point the same way.
bool facesForward(const sceneBlock& p) {
    const bool horizontal = p.direction == horizontalOnly;
    auto along = [&](const position& c) { return horizontal ? c.x : c.y; };
    double at = 0, to = 0;
    int targets = 0;
    for (const position& c : p.cells) {
        at += along(c);
    }
    at /= static_cast<double>(p.cells.size());
    // The cells of all targets are averaged together, so with several targets the vehicle faces
    // their common middle.
    for (const auto& t : p.targets) {
        for (const position& c : t) {
            to += along(c);
            ++targets;
        }
    }
    // Testing the count first avoids dividing by zero. A vehicle on x = 2 and 3 has its middle at
    // 2.5; a target on 5 and 6 gives 5.5, so it faces forward. Equal middles tell nothing and fall
    // through to the rule by place.
    if (targets > 0 && to / targets != at) {
        return to / targets > at;
    }
    const position& first = p.cells.front();
    return horizontal ? (first.x + first.y) % 3 != 0 : (first.x + first.y) % 2 == 0;
}

// Takes two opposite corners where roundedRectangle takes a corner and a size. It only builds the
// path; the caller fills or strokes it.
void roundedBox(cairo_t* cr, double x0, double y0, double x1, double y1, double radius) {
    roundedRectangle(cr, x0, y0, x1 - x0, y1 - y0, radius);
}

// A windscreen or rear window: a trapezoid of dark glass with a glint, narrower at `narrowAt`.
void paintGlass(cairo_t* cr, double x0, double x1, double halfWide, double halfNarrow,
                bool narrowAtEnd, double u) {
    // a is the half-width at x0 and b the one at x1, so narrowAtEnd decides which end of the pane
    // tapers.
    const double a = narrowAtEnd ? halfWide : halfNarrow, b = narrowAtEnd ? halfNarrow : halfWide;
    cairo_move_to(cr, x0, -a);
    cairo_line_to(cr, x1, -b);
    cairo_line_to(cr, x1, b);
    cairo_line_to(cr, x0, a);
    cairo_close_path(cr);
    patternHandle glass = linearGradient(0, -halfWide, 0, halfWide);
    addStop(glass.get(), 0, {0.32, 0.42, 0.52});
    addStop(glass.get(), 0.5, {0.12, 0.16, 0.22});
    addStop(glass.get(), 1, {0.22, 0.28, 0.36});
    cairo_set_source(cr, glass.get());
    cairo_fill(cr);
    cairo_move_to(cr, x0 + 0.25 * (x1 - x0), -0.6 * a);
    cairo_line_to(cr, x0 + 0.55 * (x1 - x0), -0.2 * a);
    setColour(cr, {1, 1, 1}, 0.35);
    cairo_set_line_width(cr, std::max(1.0, 0.03 * u));
    cairo_stroke(cr);
}

// Wheels are painted before the body, which then hides their inner part. On a car they are centred
// 0.34 u from the middle line and reach 0.395 u, so 0.035 u shows beyond the body's 0.36 u.
void paintWheels(cairo_t* cr, const std::vector<double>& axles, double halfWidth, double u) {
    const double length = 0.3 * u, thick = 0.11 * u;
    for (double x : axles) {
        for (double side : {-1.0, 1.0}) {
            roundedRectangle(cr, x - length / 2, side * halfWidth - thick / 2, length, thick,
                             0.04 * u);
            setColour(cr, {0.07, 0.07, 0.08});
            cairo_fill(cr);
        }
    }
}

// A body panel: shaded across its width, as a rounded roof or bonnet is.
void fillPanel(cairo_t* cr, double halfWidth, rgb colour) {
    patternHandle panel = linearGradient(0, -halfWidth, 0, halfWidth);
    addStop(panel.get(), 0, darker(colour, 0.25));
    addStop(panel.get(), 0.3, lighter(colour, 0.3));
    addStop(panel.get(), 0.55, colour);
    addStop(panel.get(), 1, darker(colour, 0.35));
    cairo_set_source(cr, panel.get());
    // The path is kept because the same outline is stroked next. Callers must have built that path
    // and set the line width beforehand, as neither is done here.
    cairo_fill_preserve(cr);
    setColour(cr, darker(colour, 0.6), 0.9);
    cairo_stroke(cr);
}

void paintLights(cairo_t* cr, double front, double back, double halfWidth, double u) {
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, front - 0.05 * u, side * (halfWidth - 0.1 * u));
        // The scale turns the circle into an ellipse, shorter along the vehicle. Cairo applies the
        // transform as the path is built, so restoring before the fill keeps the shape.
        cairo_scale(cr, 0.6, 1);
        cairo_arc(cr, 0, 0, 0.07 * u, 0, 2 * M_PI);
        cairo_restore(cr);
        setColour(cr, {1, 0.97, 0.8});
        cairo_fill(cr);
        roundedRectangle(cr, back + 0.01 * u, side * (halfWidth - 0.1 * u) - 0.06 * u, 0.05 * u,
                         0.12 * u, 0.02 * u);
        setColour(cr, {0.85, 0.08, 0.06});
        cairo_fill(cr);
    }
}

// Drawn along +x, the front at the far end, in a frame centred across the vehicle.
void paintCar(cairo_t* cr, double length, double u, rgb colour) {
    // For two square cells the length is 2 u: the body runs from 0.08 u to 1.92 u, the windscreen
    // starts at 1.3 u and the rear window ends at 0.5 u, which leaves the roof from 0.52 u to 1.28
    // u. A longer car gains only roof and bonnet-free middle, since the ends are measured from
    // front and back.
    const double front = length - 0.08 * u, back = 0.08 * u, half = 0.36 * u;
    paintWheels(cr, {back + 0.38 * u, front - 0.38 * u}, half - 0.02 * u, u);
    cairo_set_line_width(cr, std::max(1.0, 0.03 * u));
    roundedBox(cr, back, -half, front, half, 0.2 * u);
    fillPanel(cr, half, colour);
    const double windscreen = front - 0.62 * u, rear = back + 0.42 * u;
    paintGlass(cr, windscreen, windscreen + 0.24 * u, half - 0.07 * u, half - 0.14 * u, true, u);
    // The smaller half-width is passed first here, so this pane is narrow towards the back and
    // widens towards the roof.
    paintGlass(cr, rear - 0.16 * u, rear, half - 0.12 * u, half - 0.07 * u, true, u);
    roundedBox(cr, rear + 0.02 * u, -half + 0.08 * u, windscreen - 0.02 * u, half - 0.08 * u,
               0.1 * u);
    fillPanel(cr, half - 0.08 * u, lighter(colour, 0.12));
    // Mirrors at the foot of the windscreen.
    for (double side : {-1.0, 1.0}) {
        roundedRectangle(cr, windscreen + 0.02 * u, side * (half + 0.02 * u) - 0.04 * u, 0.07 * u,
                         0.08 * u, 0.02 * u);
        setColour(cr, darker(colour, 0.3));
        cairo_fill(cr);
    }
    paintLights(cr, front, back, half, u);
}

// A cab at the front and a box behind it, on three axles.
void paintLorry(cairo_t* cr, double length, double u, rgb colour) {
    // For three square cells the length is 3 u: the cab runs from 2.15 u to 2.93 u and the box
    // from 0.07 u to 2.09 u. The cab keeps its size on longer lorries and the box takes up the
    // rest.
    const double front = length - 0.07 * u, back = 0.07 * u, half = 0.38 * u;
    const double cabBack = front - 0.78 * u, boxFront = cabBack - 0.06 * u;
    paintWheels(cr, {front - 0.3 * u, back + 0.28 * u, back + 0.62 * u}, half - 0.02 * u, u);
    cairo_set_line_width(cr, std::max(1.0, 0.03 * u));
    // The load box: pale panels with ribs across.
    roundedBox(cr, back, -half, boxFront, half, 0.06 * u);
    fillPanel(cr, half, lighter(colour, 0.55));
    // Ribs stop short of the box's front edge. At a length of 3 u they stand from 0.27 u to 1.87
    // u, nine in all, and one stroke draws them together.
    for (double x = back + 0.2 * u; x < boxFront - 0.1 * u; x += 0.2 * u) {
        cairo_move_to(cr, x, -half + 0.04 * u);
        cairo_line_to(cr, x, half - 0.04 * u);
    }
    setColour(cr, darker(colour, 0.2), 0.45);
    cairo_set_line_width(cr, std::max(1.0, 0.025 * u));
    cairo_stroke(cr);
    roundedBox(cr, back + 0.06 * u, -half + 0.06 * u, boxFront - 0.06 * u, half - 0.06 * u,
               0.04 * u);
    setColour(cr, colour, 0.5);
    cairo_set_line_width(cr, std::max(1.0, 0.02 * u));
    cairo_stroke(cr);
    // The ribs and the inner frame used thinner lines; the width is set again for the outlines
    // that fillPanel strokes on the cab.
    cairo_set_line_width(cr, std::max(1.0, 0.03 * u));
    roundedBox(cr, cabBack, -half + 0.02 * u, front, half - 0.02 * u, 0.14 * u);
    fillPanel(cr, half, colour);
    paintGlass(cr, front - 0.3 * u, front - 0.12 * u, half - 0.08 * u, half - 0.12 * u, false, u);
    roundedBox(cr, cabBack + 0.08 * u, -half + 0.1 * u, front - 0.34 * u, half - 0.1 * u, 0.06 * u);
    fillPanel(cr, half - 0.1 * u, lighter(colour, 0.15));
    paintLights(cr, front, back, half, u);
}

} // namespace

// The way follows from the rank of the solidity among the scene's distinct non-zero ones, in
// ascending order. With blocks of 0, 5, 2 and 5, asking for 5 gives rank 1 and so falling. Adding
// a block with a lower solidity can therefore change the hatching of others.
hatching hatchingOf(const levelScene& s, int solidity) {
    if (solidity == 0) {
        return hatching::none;
    }
    std::set<int> solidities;
    for (const sceneBlock& p : s.blocks) {
        if (p.solidity != 0) {
            solidities.insert(p.solidity);
        }
    }
    // Inserting the requested value makes sure the search below finds it, even if no block of the
    // scene has it.
    solidities.insert(solidity);
    const auto rank = std::distance(solidities.begin(), solidities.find(solidity));
    const hatching ways[] = {hatching::rising, hatching::falling, hatching::upright,
                             hatching::level};
    // Ranks wrap after four ways, so rank 4 is rising again.
    return ways[rank % 4];
}

void paintHatching(cairo_t* cr, const box& b, double u, hatching way, rgb c, double alpha) {
    // The gap is the step of the loops below, so u must be above zero for them to end.
    const double gap = 0.2 * u, h = b.height();
    switch (way) {
    case hatching::none:
        return;
    case hatching::rising:
        // Lines slant by the box's full height, so they start that far left of it. The first one
        // ends in the top left corner, and those after it cover the left side too.
        for (double x = b.left - h; x < b.right; x += gap) {
            cairo_move_to(cr, x, b.bottom);
            cairo_line_to(cr, x + h, b.top);
        }
        break;
    case hatching::falling:
        for (double x = b.left - h; x < b.right; x += gap) {
            cairo_move_to(cr, x, b.top);
            cairo_line_to(cr, x + h, b.bottom);
        }
        break;
    case hatching::upright:
        // Starting half a gap in keeps the first line off the box's edge.
        for (double x = b.left + gap / 2; x < b.right; x += gap) {
            cairo_move_to(cr, x, b.top);
            cairo_line_to(cr, x, b.bottom);
        }
        break;
    case hatching::level:
        for (double y = b.top + gap / 2; y < b.bottom; y += gap) {
            cairo_move_to(cr, b.left, y);
            cairo_line_to(cr, b.right, y);
        }
        break;
    }
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, 0.07 * u);
    cairo_stroke(cr);
}

void paintBlock(cairo_t* cr, const levelScene& s, const levelTheme& t, const sceneBlock& p) {
    // A ghost's body lets the floor show through, but little: enough to stand out from it.
    const double ghostBody = 0.72;
    const double u = unit(s);
    const double inset = 0.06 * u, radius = 0.22 * u, innerRadius = 0.08 * u;
    const bool ghostly = p.solidity != 0;
    cairo_save(cr);
    // Covers the cells of all parts at once and stays in force for the shadow, the outlines and
    // the sign.
    clipToCells(cr, s, p.cells);
    for (const std::vector<position>& part : partsOf(p.cells)) {
        const std::vector<outlineLoop> loops = outlineOf(part);
        const box b = boundsOf(s, part);
        // Filling, stroking and clipping use up the path, so each layer below calls this again to
        // rebuild it.
        const auto shape = [&](double in, double outer) {
            outlinePath(cr, loops, s.sizex, s.sizey, in, outer, innerRadius);
        };
        cairo_save(cr);
        cairo_translate(cr, 0.025 * u, 0.045 * u);
        shape(inset, radius);
        // A ghost's shadow is weaker, as it would show through the translucent body.
        cairo_set_source_rgba(cr, 0, 0, 0, ghostly ? 0.15 : 0.4);
        cairo_fill(cr);
        cairo_restore(cr);

        shape(inset, radius);
        t.paint.body(cr, b, u, p.colour, ghostly ? ghostBody : 1, seedOf(part.front()));
        if (ghostly) {
            // The clip to the shape is for the stripes only. Without this save and restore it
            // would also cut the outline and rim strokes that follow.
            cairo_save(cr);
            shape(inset, radius);
            cairo_clip(cr);
            // The stripes stand out from the floor as the body does.
            paintHatching(cr, b, u, hatchingOf(s, p.solidity),
                          awayFrom(t.colours.floor, p.colour, 0.45, 0.45), 0.55);
            cairo_restore(cr);
        }
        shape(inset, radius);
        setColour(cr, darker(p.colour, 0.5), 0.95);
        cairo_set_line_width(cr, std::max(1.0, 0.035 * u));
        cairo_stroke(cr);

        // A light rim along the top and left, fading out downwards.
        shape(inset + 0.06 * u, radius - 0.04 * u);
        patternHandle shine = linearGradient(0, b.top, 0, b.bottom);
        addStop(shine.get(), 0, {1, 1, 1}, ghostly ? 0.35 : 0.55);
        addStop(shine.get(), 0.6, {1, 1, 1}, 0);
        cairo_set_source(cr, shine.get());
        cairo_set_line_width(cr, std::max(1.0, 0.04 * u));
        cairo_stroke(cr);
    }
    paintDirectionSign(cr, s, p);
    cairo_restore(cr);
}

bool isVehicle(const sceneBlock& p) {
    // The size is tested before longestRun is called, which needs at least one cell.
    if (p.solidity != 0 || p.cells.size() < 2 ||
        (p.direction != horizontalOnly && p.direction != verticalOnly)) {
        return false;
    }
    // A run as long as the cell count means that every cell lies on it. A 2 by 2 block has a run
    // of 2 but 4 cells, so it is drawn as a block.
    return longestRun(p.cells, p.direction == horizontalOnly).second ==
           static_cast<int>(p.cells.size());
}

void paintVehicleOrBlock(cairo_t* cr, const levelScene& s, const levelTheme& t,
                         const sceneBlock& p) {
    if (!isVehicle(p)) {
        paintBlock(cr, s, t, p);
        return;
    }
    const double u = unit(s);
    const bool horizontal = p.direction == horizontalOnly;
    const box b = boundsOf(s, p.cells);
    const double length = horizontal ? b.width() : b.height();
    // Into the vehicle's own frame: along +x from its back, centred across.
    const auto intoFrame = [&] {
        cairo_translate(cr, b.centreX(), b.centreY());
        // Positive angles turn +x towards +y, which points down. A horizontal vehicle turns by 0
        // forward and by pi backward; a vertical one by pi/2 to face down and by -pi/2 to face up.
        cairo_rotate(cr, (horizontal ? 0 : -M_PI / 2) + (facesForward(p) == horizontal ? 0 : M_PI));
        cairo_translate(cr, -length / 2, 0);
    };
    cairo_save(cr);
    clipToCells(cr, s, p.cells);
    cairo_save(cr);
    // Shifting before the turn keeps the shadow below and to the right of the vehicle, whichever
    // way it faces.
    cairo_translate(cr, 0.03 * u, 0.05 * u);
    intoFrame();
    roundedBox(cr, 0.07 * u, -0.4 * u, length - 0.07 * u, 0.4 * u, 0.2 * u);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
    // The restore dropped the shadow's frame, so the frame is entered again, now without the
    // shift.
    intoFrame();
    if (p.cells.size() == 2) {
        paintCar(cr, length, u, p.colour);
    } else {
        paintLorry(cr, length, u, p.colour);
    }
    cairo_restore(cr);
}
