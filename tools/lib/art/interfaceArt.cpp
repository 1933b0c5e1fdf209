// The game's interface pictures: the splash screen, the browser's corner button and solved mark.
#include "interfaceArt.hpp"

#include "levelArt.hpp"
#include "themes.hpp"

#include <cmath>

namespace {

// A little board of the game's own blocks in the default theme's colours, drawn with the level
// painter: the red key, which has its target, among the others.
levelScene splashBoard() {
    const themePalette& colours = themeNamed("").colours;
    levelScene s;
    // Six cells of 30 units make a board 180 units a side, which from its corner at (196, 42) ends
    // at (376, 222), inside the splash.
    s.sizex = s.sizey = 30;
    s.casex = 6;
    s.casey = 6;
    sceneBlock walls;
    walls.movable = false;
    for (int i = 0; i < 6; ++i) {
        walls.cells.insert(walls.cells.end(), {{i, 0}, {i, 5}});
    }
    // Rows 0 and 5 already hold the corners, so the side columns run only from 1 to 4 and no wall
    // cell is listed twice.
    for (int i = 1; i < 5; ++i) {
        walls.cells.insert(walls.cells.end(), {{0, i}, {5, i}});
    }
    s.blocks.push_back(walls);
    // Each inner list of targets belongs to the block's cell at the same place in `cells`.
    auto addBlock = [&](std::vector<position> cells, rgb colour, int direction,
                        std::vector<std::vector<position>> targets) {
        sceneBlock p;
        p.cells = std::move(cells);
        p.colour = colour;
        p.direction = direction;
        p.targets = std::move(targets);
        s.blocks.push_back(p);
    };
    addBlock({{4, 2}, {4, 3}}, colours.plain, verticalOnly, {});
    addBlock({{1, 3}, {1, 4}, {2, 4}}, colours.plain, anyDirection, {});
    addBlock({{3, 3}}, colours.blocks[1], anyDirection, {{{3, 4}}});
    // No other block starts on (3, 1) or (4, 1); one that did would make keyTargetStartsHidden
    // true and add bars to the walls.
    addBlock({{1, 1}, {2, 1}}, colours.key, horizontalOnly, {{{3, 1}}, {{4, 1}}});
    // This marks the last block added, so it must directly follow the key's addBlock.
    s.blocks.back().key = true;
    return s;
}

} // namespace

// Paints back to front: sky, board with its shadow, title, tagline, then the rim over everything.
canvas splashPicture() {
    canvas c(splashWidth, splashHeight);
    cairo_t* cr = c.cr();
    patternHandle sky = radialGradient(120, 90, 20, 200, 132, 300);
    addStop(sky.get(), 0, {0.20, 0.24, 0.33});
    addStop(sky.get(), 1, {0.05, 0.06, 0.09});
    cairo_set_source(cr, sky.get());
    cairo_paint(cr);

    const levelScene board = splashBoard();
    const double boardX = 196, boardY = 42;
    // The shadow is placed in picture coordinates, before the translation; the restore brings
    // those coordinates back for the text.
    cairo_save(cr);
    roundedRectangle(cr, boardX + 3, boardY + 6, board.width(), board.height(), 6);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_translate(cr, boardX, boardY);
    paintBackground(cr, board);
    paintForeground(cr, board);
    cairo_restore(cr);

    boldFont(cr, 50);
    cairo_text_extents_t title;
    cairo_text_extents(cr, "Quarn", &title);
    // Centres the ink on x = 98, the middle of the space left of the board. Ink starts x_bearing
    // after the pen: with a width of 140 and a bearing of 4, tx is 24 and the ink runs from 28 to
    // 168.
    const double tx = 98 - title.width / 2 - title.x_bearing, ty = 136;
    cairo_move_to(cr, tx + 2, ty + 4);
    cairo_text_path(cr, "Quarn");
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    cairo_move_to(cr, tx, ty);
    cairo_text_path(cr, "Quarn");
    // The stroke below outlines the same letters, so the path has to survive this fill.
    fillDown(cr, ty - title.height, ty, {1.0, 0.93, 0.70}, {0.93, 0.62, 0.20});
    cairo_set_source_rgba(cr, 0.35, 0.18, 0.04, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    boldFont(cr, 15);
    // The escapes are the UTF-8 bytes of a middle dot. The space after each ends the hex escape,
    // which would otherwise swallow a following hex digit.
    const char* tagline = "slide \xc2\xb7 push \xc2\xb7 solve";
    cairo_text_extents_t tag;
    cairo_text_extents(cr, tagline, &tag);
    cairo_move_to(cr, 98 - tag.width / 2 - tag.x_bearing, 166);
    cairo_set_source_rgba(cr, 0.80, 0.84, 0.92, 0.85);
    cairo_show_text(cr, tagline);

    // The half-pixel inset puts the one-pixel line exactly on the outermost pixels instead of
    // blurring it over two.
    roundedRectangle(cr, 0.5, 0.5, splashWidth - 1, splashHeight - 1, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return c;
}

canvas cornerPicture() {
    canvas c(cornerWidth, cornerHeight);
    cairo_t* cr = c.cr();
    patternHandle shade = linearGradient(0, 0, cornerWidth, 0);
    addStop(shade.get(), 0, {0, 0, 0}, 1);
    addStop(shade.get(), 0.25, {0, 0, 0}, 0.93);
    addStop(shade.get(), 0.6, {0, 0, 0}, 0.6);
    addStop(shade.get(), 0.85, {0, 0, 0}, 0.2);
    addStop(shade.get(), 1, {0, 0, 0}, 0);
    // The shade ends just above the first level row, fading out so that it leaves no edge.
    patternHandle foot = linearGradient(0, cornerHeight - 14, 0, cornerHeight);
    addStop(foot.get(), 0, {0, 0, 0}, 1);
    addStop(foot.get(), 1, {0, 0, 0}, 0);
    cairo_set_source(cr, shade.get());
    // The mask multiplies the two alphas: at x = 120, y = 243 the shade's 0.6 is halved to 0.3.
    // Above the last 14 rows the foot stays at 1 and leaves the shade unchanged.
    cairo_mask(cr, foot.get());

    const double cx = 34, cy = 100, r = 22;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    patternHandle glass = linearGradient(0, cy - r, 0, cy + r);
    addStop(glass.get(), 0, {1, 1, 1}, 0.22);
    addStop(glass.get(), 1, {1, 1, 1}, 0.05);
    cairo_set_source(cr, glass.get());
    // Keeps the circle as the current path for the rim stroked next.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);

    cairo_move_to(cr, cx + 5, cy - 11);
    cairo_line_to(cr, cx - 7, cy);
    cairo_line_to(cr, cx + 5, cy + 11);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 5);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    return c;
}

canvas solvedMarkPicture() {
    canvas c(markWidth, markHeight);
    cairo_t* cr = c.cr();
    const double cx = 16, cy = 16, r = 11.5;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // As with the title, the rim stroked below reuses the path filled here.
    fillDown(cr, cy - r, cy + r, {0.45, 0.88, 0.45}, {0.12, 0.58, 0.22});
    cairo_set_source_rgba(cr, 0.05, 0.30, 0.10, 1);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // The tick's ends, with their round caps of 1.6, reach at most about 9.8 from the centre, so
    // they stay inside the rim, whose inner edge is at 10.9.
    cairo_move_to(cr, cx - 6, cy + 0.5);
    cairo_line_to(cr, cx - 1.5, cy + 5);
    cairo_line_to(cr, cx + 6.5, cy - 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    return c;
}
