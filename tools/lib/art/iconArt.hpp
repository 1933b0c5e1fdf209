// The game's icon: a small board with blocks beside an empty target cell.
#pragma once

#include <cairo.h>
#include <string>

// The sizes the icon is drawn at as a picture, in pixels a side; it is also drawn once as SVG.
constexpr int iconSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int scalableIconSize = 256;

// Paints the icon `size` units a side. A raster picture snaps every edge to whole pixels, so
// that the small sizes stay crisp instead of blurring each edge over two pixels.
void paintIcon(cairo_t* cr, double size, bool raster);

// Writes the icon theme's files under `dir` (an icons/hicolor directory): SIZExSIZE/apps/
// quarn.png for each size and scalable/apps/quarn.svg. Throws std::runtime_error naming the file
// that cannot be written.
void writeIcons(const std::string& dir);
