// Pictures of a level: its board and walls, its movable blocks, and small views for the browser.
#include "levelArt.hpp"

#include "blockArt.hpp"
#include "boardGeometry.hpp"
#include "caption.hpp"
#include "cellBoard.hpp"
#include "emblems.hpp"
#include "niveau.hpp"
#include "outline.hpp"
#include "themes.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A target's ghost: the shape the block takes there, over a wash of the floor that hides the
// floor's seams, so that a target of several cells reads as one piece. The key's is outlined
// whole; the others are dashed.
void paintTargetShape(cairo_t* cr, const levelScene& s, const levelTheme& t,
                      const std::vector<position>& cells, rgb colour, bool whole) {
    const double u = unit(s);
    outlinePath(cr, outlineOf(cells), s.sizex, s.sizey, 0.12 * u, 0.2 * u, 0.06 * u);
    setColour(cr, t.colours.floor, 0.55);
    cairo_fill_preserve(cr);
    setColour(cr, colour, whole ? 0.34 : 0.25);
    cairo_fill_preserve(cr);
    setColour(cr, awayFrom(t.colours.floor, colour, 0.15, 0.25), 0.95);
    if (whole) {
        cairo_set_line_width(cr, std::max(2.0, 0.08 * u));
    } else {
        cairo_set_line_width(cr, std::max(1.5, 0.06 * u));
        const double dash[] = {0.16 * u, 0.09 * u};
        cairo_set_dash(cr, dash, 2, 0);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// The key's targets make one shape; another block whose every square has one target shows one
// ghost of its shape there; otherwise each target cell is marked on its own, since the squares
// may end up apart.
void paintTargets(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    for (const sceneBlock& p : s.blocks) {
        if (!p.movable || p.targets.empty()) {
            continue;
        }
        const bool oneEach = std::all_of(p.targets.begin(), p.targets.end(),
                                         [](const auto& cells) { return cells.size() == 1; });
        if (p.key || oneEach) {
            std::vector<position> ghost;
            for (const auto& cells : p.targets) {
                ghost.insert(ghost.end(), cells.begin(), cells.end());
            }
            paintTargetShape(cr, s, t, ghost, p.colour, p.key);
            continue;
        }
        for (const auto& cells : p.targets) {
            for (const position& cell : cells) {
                paintTargetShape(cr, s, t, {cell}, p.colour, false);
            }
        }
    }
}

// Where the key's outline starts hidden under other blocks (a tray's exit, say), the player
// would not see where the key goes: a bar in the key's colour on each wall beside its target
// shows it. Walls never move, so the bars stay in sight. The caption's row is left alone.
void paintHiddenKeyTarget(cairo_t* cr, const levelScene& s, const std::vector<position>& walls) {
    if (!keyTargetStartsHidden(s)) {
        return;
    }
    const auto key =
        std::find_if(s.blocks.begin(), s.blocks.end(), [](const sceneBlock& p) { return p.key; });
    std::vector<position> targets;
    for (const auto& cells : key->targets) {
        targets.insert(targets.end(), cells.begin(), cells.end());
    }
    const double u = unit(s), depth = 0.07 * u, thickness = 0.16 * u, margin = 0.16;
    const double w = s.sizex, h = s.sizey;
    const int captionRow = s.caption.empty() ? -1 : s.casey - 1;
    // A wall beside a target, on the side (dx, dy) of it, and not itself a target.
    const auto besideWall = [&](const position& c, int dx, int dy) {
        return contains(walls, c.x + dx, c.y + dy) && !contains(targets, c.x + dx, c.y + dy) &&
               c.y + dy != captionRow;
    };
    for (const auto& [dx, dy] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}}) {
        // One bar a run of such targets along the wall, so an exit of two cells reads as one.
        const int ax = dy != 0, ay = dx != 0; // along the wall
        for (const position& c : targets) {
            if (!besideWall(c, dx, dy) || (contains(targets, c.x - ax, c.y - ay) &&
                                           besideWall({c.x - ax, c.y - ay}, dx, dy))) {
                continue;
            }
            int length = 1;
            while (contains(targets, c.x + length * ax, c.y + length * ay) &&
                   besideWall({c.x + length * ax, c.y + length * ay}, dx, dy)) {
                ++length;
            }
            // The bar lies along the shared edge, on the wall's side of it.
            const double x = dx == 0  ? (c.x + margin) * w
                             : dx > 0 ? (c.x + 1) * w + depth
                                      : c.x * w - depth - thickness;
            const double y = dy == 0  ? (c.y + margin) * h
                             : dy > 0 ? (c.y + 1) * h + depth
                                      : c.y * h - depth - thickness;
            const double bw = dx == 0 ? (length - 2 * margin) * w : thickness;
            const double bh = dy == 0 ? (length - 2 * margin) * h : thickness;
            roundedRectangle(cr, x, y, bw, bh, thickness / 2);
            setColour(cr, lighter(key->colour, 0.1), 0.95);
            cairo_fill_preserve(cr);
            setColour(cr, darker(key->colour, 0.45), 0.9);
            cairo_set_line_width(cr, std::max(1.0, 0.025 * u));
            cairo_stroke(cr);
        }
    }
}

// A fixed block that some blocks pass through is a pane of hatched glass, hatched as the
// blocks that pass it are, rather than one more wall.
void paintBarriers(cairo_t* cr, const levelScene& s) {
    const double u = unit(s);
    const rgb glass{0.78, 0.9, 1};
    for (const sceneBlock& p : s.blocks) {
        if (p.movable || p.solidity == 0) {
            continue;
        }
        const std::vector<outlineLoop> loops = outlineOf(p.cells);
        const box b = boundsOf(s, p.cells);
        const auto shape = [&] {
            outlinePath(cr, loops, s.sizex, s.sizey, 0.05 * u, 0.12 * u, 0.05 * u);
        };
        shape();
        patternHandle pane = linearGradient(b.left, b.top, b.right, b.bottom);
        addStop(pane.get(), 0, glass, 0.45);
        addStop(pane.get(), 1, darker(glass, 0.3), 0.25);
        cairo_set_source(cr, pane.get());
        cairo_fill(cr);
        cairo_save(cr);
        shape();
        cairo_clip(cr);
        paintHatching(cr, b, u, hatchingOf(s, p.solidity), lighter(glass, 0.45), 0.7);
        cairo_restore(cr);
        shape();
        setColour(cr, {1, 1, 1}, 0.8);
        cairo_set_line_width(cr, std::max(1.0, 0.04 * u));
        cairo_stroke(cr);
    }
}

void paintLevel(cairo_t* cr, const levelScene& s) {
    paintBackground(cr, s);
    paintForeground(cr, s);
}

// Draws the level at its start into a w x h area, scaled to fit and centred.
void paintScaled(cairo_t* cr, const levelScene& s, double x, double y, double w, double h) {
    const double scale = std::min(w / s.width(), h / s.height());
    cairo_save(cr);
    cairo_translate(cr, x + (w - s.width() * scale) / 2, y + (h - s.height() * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, s.width(), s.height());
    cairo_clip(cr);
    paintLevel(cr, s);
    cairo_restore(cr);
}

} // namespace

bool keyTargetStartsHidden(const levelScene& s) {
    const auto key =
        std::find_if(s.blocks.begin(), s.blocks.end(), [](const sceneBlock& p) { return p.key; });
    if (key == s.blocks.end()) {
        return false;
    }
    std::vector<position> covered;
    for (const sceneBlock& p : s.blocks) {
        if (p.movable && !p.key) {
            covered.insert(covered.end(), p.cells.begin(), p.cells.end());
        }
    }
    return std::any_of(key->targets.begin(), key->targets.end(), [&](const auto& cells) {
        return std::any_of(cells.begin(), cells.end(),
                           [&](const position& c) { return contains(covered, c.x, c.y); });
    });
}

levelScene sceneOf(const niveau& level, const levelLooks& looks) {
    const levelTheme& theme = themeNamed(looks.theme);
    if (!looks.emblem.empty()) {
        emblemNamed(looks.emblem);
    }
    cellBoard board;
    std::string problem;
    if (!readCells(level, board, problem)) {
        throw std::runtime_error(problem);
    }
    levelScene scene;
    scene.sizex = level.sizex;
    scene.sizey = level.sizey;
    scene.casex = level.casex;
    scene.casey = level.casey;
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
    for (const piece& p : board.pieces) {
        if (p.squares.empty()) {
            continue;
        }
        sceneBlock art;
        art.movable = p.movable;
        art.direction = p.direction;
        art.solidity = p.solidity;
        art.cells = positions(p.squares);
        const bool hasTargets = std::any_of(p.targets.begin(), p.targets.end(),
                                            [](const auto& t) { return !t.empty(); });
        if (hasTargets && p.movable) {
            for (const std::vector<cell>& t : p.targets) {
                art.targets.push_back(positions(t));
            }
        }
        scene.blocks.push_back(std::move(art));
    }
    if (looks.key != 0 && !scene.blocks.empty() && scene.blocks.back().movable) {
        scene.blocks.back().key = true;
    }
    const themePalette& colours = theme.colours;
    std::size_t coloured = 0;
    for (sceneBlock& art : scene.blocks) {
        art.colour = art.key               ? colours.key
                     : art.targets.empty() ? colours.plain
                                           : colours.blocks[coloured++ % colours.blocks.size()];
    }
    checkCaption(scene);
    return scene;
}

void paintBackground(cairo_t* cr, const levelScene& s) {
    const levelTheme& t = themeNamed(s.theme);
    std::vector<position> walls;
    for (const sceneBlock& p : s.blocks) {
        if (!p.movable && p.solidity == 0) {
            walls.insert(walls.end(), p.cells.begin(), p.cells.end());
        }
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, s.width(), s.height());
    cairo_clip(cr);
    t.paint.floor(cr, s, t);
    if (!walls.empty()) {
        t.paint.walls(cr, s, t, walls);
    }
    paintBarriers(cr, s);
    paintCaption(cr, s, t);
    paintHiddenKeyTarget(cr, s, walls);
    paintTargets(cr, s, t);
    cairo_restore(cr);
}

void paintForeground(cairo_t* cr, const levelScene& s) {
    const levelTheme& t = themeNamed(s.theme);
    for (const sceneBlock& p : s.blocks) {
        if (p.movable) {
            t.paint.block(cr, s, t, p);
        }
    }
}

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

canvas snapshotPicture(const levelScene& scene) {
    canvas c(snapshotWidth, snapshotHeight);
    paintScaled(c.cr(), scene, 0, 0, snapshotWidth, snapshotHeight);
    return c;
}

canvas coverPicture(const levelScene& firstLevel) {
    const levelTheme& t = themeNamed(firstLevel.theme);
    canvas c(coverSize, coverSize);
    cairo_t* cr = c.cr();
    patternHandle backdrop = radialGradient(coverSize * 0.5, coverSize * 0.35, 10, coverSize * 0.5,
                                            coverSize * 0.5, coverSize * 0.75);
    addStop(backdrop.get(), 0, darker(t.colours.medal, 0.5));
    addStop(backdrop.get(), 1, darker(t.colours.medal, 0.88));
    cairo_set_source(cr, backdrop.get());
    cairo_paint(cr);
    roundedRectangle(cr, 3.5, 3.5, coverSize - 7, coverSize - 7, 14);
    setColour(cr, lighter(t.colours.medal, 0.3), 0.35);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    // The caption is left out: at this size it would only be noise.
    levelScene board = firstLevel;
    board.caption.clear();
    const double margin = 16, room = coverSize - 2 * margin;
    const double scale = std::min(room / board.width(), room / board.height());
    const double w = board.width() * scale, h = board.height() * scale;
    const double x = (coverSize - w) / 2, y = (coverSize - h) / 2;
    roundedRectangle(cr, x + 2, y + 4, w, h, 4);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    paintScaled(cr, board, x, y, w, h);
    if (!board.emblem.empty()) {
        paintMedal(cr, emblemNamed(board.emblem), t.colours.medal, coverSize - 42, coverSize - 42,
                   34);
    }
    return c;
}
