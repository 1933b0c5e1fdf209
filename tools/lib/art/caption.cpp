// Captions: the line of teaching a level carries, fitted into the board's bottom row of walls.
#include "caption.hpp"

#include "boardGeometry.hpp"
#include "levelScene.hpp"
#include "levelTheme.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Sizes as parts of the row's height: the largest letters of one line and of two, and the
// smallest that still read on a board, which is never below `smallestPixels`. Either end of the row
// keeps a margin of its width.
const double oneLineSize = 0.46;
const double twoLineSize = 0.37;
const double smallestSize = 0.25;
const double smallestPixels = 12;
const double lineSpacing = 1.12;
// In a snapshot, letters grow to this many of its pixels when the row has room, up to these
// parts of the row's height.
const double legiblePixels = 9;
const double oneLineMost = 0.62;
const double twoLineMost = 0.42;
// Two lines are taken only when they read clearly larger: one line is easier to read.
const double twoLinesWorth = 1.15;
// A break after a comma, colon or semicolon is taken when its letters are at most this much
// smaller than the best break's.
const double stopWorth = 1.1;
const double endMargin = 0.025;

// The ink width of each line at a font size of 1.
double widest(cairo_t* cr, const std::vector<std::string>& lines) {
    const double probe = 100;
    boldFont(cr, probe);
    double width = 0;
    for (const std::string& line : lines) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, line.c_str(), &e);
        width = std::max(width, e.width);
    }
    return width / probe;
}

// The bottom row holds the caption only when every cell of it is a wall.
bool bottomRowIsWall(const levelScene& s) {
    for (int x = 0; x < s.casex; ++x) {
        const bool wall = std::any_of(s.blocks.begin(), s.blocks.end(), [&](const sceneBlock& p) {
            return !p.movable && p.solidity == 0 && contains(p.cells, x, s.casey - 1);
        });
        if (!wall) {
            return false;
        }
    }
    return true;
}

// A plate across the middle of the bottom row, `width` wide, for the caption to be cut in.
void paintPlaque(cairo_t* cr, const levelScene& s, rgb colour, double width) {
    const double u = unit(s), inset = 0.1 * s.sizey;
    const double x = (s.width() - width) / 2, y = (s.casey - 1) * s.sizey + inset;
    const double h = s.sizey - 2 * inset, radius = 0.12 * u;
    roundedRectangle(cr, x + 0.02 * u, y + 0.04 * u, width, h, radius);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    roundedRectangle(cr, x, y, width, h, radius);
    fillDown(cr, y, y + h, lighter(colour, 0.16), darker(colour, 0.14));
    patternHandle rim = linearGradient(x, y, x + width * 0.2, y + h);
    addStop(rim.get(), 0, lighter(colour, 0.55), 0.9);
    addStop(rim.get(), 0.5, colour, 0);
    addStop(rim.get(), 1, darker(colour, 0.55), 0.9);
    cairo_set_source(cr, rim.get());
    cairo_set_line_width(cr, std::max(1.0, 0.04 * u));
    cairo_stroke(cr);
}

} // namespace

std::optional<captionLayout> fitCaption(const std::string& caption, double width, double height) {
    canvas scratch(1, 1);
    cairo_t* cr = scratch.cr();
    const double room = width * (1 - 2 * endMargin);
    const double oneWidth = widest(cr, {caption});
    captionLayout best{oneWidth > 0 ? std::min(oneLineSize * height, room / oneWidth) : 0,
                       {caption}};
    // Two lines broken where they come out largest, after a stop of the sentence when that
    // is nearly as large, and otherwise where they are most even.
    struct breaking {
        std::vector<std::string> lines;
        double size, score, width;
    };
    std::optional<breaking> two;
    for (std::size_t at = caption.find(' '); at != std::string::npos;
         at = caption.find(' ', at + 1)) {
        std::vector<std::string> lines{caption.substr(0, at), caption.substr(at + 1)};
        const bool atStop = at > 0 && std::string(",;:").find(caption[at - 1]) != std::string::npos;
        const double linesWidth = widest(cr, lines);
        const double size = std::min(twoLineSize * height, room / linesWidth);
        const double score = atStop ? size * stopWorth : size;
        if (!two || score > two->score || (score == two->score && linesWidth < two->width)) {
            two = breaking{std::move(lines), size, score, linesWidth};
        }
    }
    if (two && two->size > best.fontSize * twoLinesWorth) {
        best = {two->size, two->lines};
    }
    if (best.fontSize < std::max(smallestSize * height, smallestPixels)) {
        return std::nullopt;
    }
    return best;
}

void checkCaption(const levelScene& s) {
    if (s.caption.empty()) {
        return;
    }
    const std::string named = "the caption \"" + s.caption + "\"";
    if (!bottomRowIsWall(s)) {
        throw std::runtime_error(named + " needs a bottom row of walls to be written in");
    }
    if (!fitCaption(s.caption, s.width(), s.sizey)) {
        throw std::runtime_error(named + " is too long for the bottom row of a board " +
                                 std::to_string(s.casex) + " cells wide; shorten it");
    }
}

void paintCaption(cairo_t* cr, const levelScene& s, const levelTheme& t) {
    if (s.caption.empty()) {
        return;
    }
    const std::optional<captionLayout> layout = fitCaption(s.caption, s.width(), s.sizey);
    if (!layout) {
        return;
    }
    const themePalette& c = t.colours;
    cairo_save(cr);
    // Scaled down into a snapshot, the letters grow towards a size that still reads there, as
    // far as the row has room.
    double across = 1, down = 0;
    cairo_user_to_device_distance(cr, &across, &down);
    const double scale = std::hypot(across, down);
    const double most = std::min((layout->lines.size() == 1 ? oneLineMost : twoLineMost) * s.sizey,
                                 s.width() * (1 - 2 * endMargin) / widest(cr, layout->lines));
    const double size = std::max(layout->fontSize, std::min(legiblePixels / scale, most));
    boldFont(cr, size);
    // Lines stand on a shared cap height, so that a line with descenders sits as the others.
    cairo_text_extents_t capital;
    cairo_text_extents(cr, "H", &capital);
    const double centreY = (s.casey - 0.5) * s.sizey;
    const double pitch = lineSpacing * size;
    const double count = static_cast<double>(layout->lines.size());
    if (c.plaque) {
        double textWidth = 0;
        for (const std::string& line : layout->lines) {
            cairo_text_extents_t e;
            cairo_text_extents(cr, line.c_str(), &e);
            textWidth = std::max(textWidth, e.width);
        }
        paintPlaque(cr, s, *c.plaque, std::min(textWidth + 1.2 * size, s.width() - 0.1 * unit(s)));
    }
    for (std::size_t i = 0; i < layout->lines.size(); ++i) {
        const char* line = layout->lines[i].c_str();
        cairo_text_extents_t e;
        cairo_text_extents(cr, line, &e);
        const double x = s.width() / 2.0 - e.width / 2 - e.x_bearing;
        const double y =
            centreY + (static_cast<double>(i) - (count - 1) / 2) * pitch - capital.y_bearing / 2;
        if (c.finish == captionFinish::engraved) {
            // The groove's lower lip catches the light, its upper edge is in shadow.
            const double lip = std::max(0.8, 0.05 * size);
            cairo_move_to(cr, x, y + lip);
            cairo_text_path(cr, line);
            setColour(cr, c.inkEdge, 0.85);
            cairo_fill(cr);
            cairo_move_to(cr, x, y - lip * 0.6);
            cairo_text_path(cr, line);
            setColour(cr, darker(c.ink, 0.5), 0.6);
            cairo_fill(cr);
            cairo_move_to(cr, x, y);
            cairo_text_path(cr, line);
            setColour(cr, c.ink);
            cairo_fill(cr);
        } else {
            cairo_move_to(cr, x, y);
            cairo_text_path(cr, line);
            setColour(cr, c.inkEdge, 0.9);
            cairo_set_line_width(cr, std::max(1.5, 0.16 * size));
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
            setColour(cr, c.ink);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}
