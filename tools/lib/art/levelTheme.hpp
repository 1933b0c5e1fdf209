// What a theme is: a palette and the painters of a level's floor, walls and blocks. The table of
// themes is in themes.hpp; the painters take the theme they draw for.
#pragma once

#include "boardGeometry.hpp"

#include <cstdint>
#include <optional>
#include <vector>

struct levelScene;
struct sceneBlock;
struct levelTheme;

// A caption is cut into the walls, a groove with a lit lower lip, or painted on them with an
// outline that keeps it readable on a busy material.
enum class captionFinish { engraved, painted };

struct themePalette {
    rgb floor;
    rgb wall;
    rgb key;                 // the key block's; no other block of a level gets it
    std::vector<rgb> blocks; // the other blocks with targets, in turn
    rgb plain;               // blocks without targets
    rgb medal;               // the cover's medal and the tint of its backdrop
    rgb ink;                 // the caption's letters
    rgb inkEdge;             // the lip of an engraved caption, the outline of a painted one
    captionFinish finish;
    std::optional<rgb> plaque; // the plate a caption is set on, where the walls are too busy
};

struct themePainters {
    void (*floor)(cairo_t*, const levelScene&, const levelTheme&);
    // The solid walls: the fixed cells that nothing passes.
    void (*walls)(cairo_t*, const levelScene&, const levelTheme&, const std::vector<position>&);
    // Fills the current path, one part of a block whose cells span `part`, with the blocks'
    // material at `alpha`; `seed` varies the grain from block to block.
    void (*body)(cairo_t*, const box& part, double unit, rgb colour, double alpha,
                 std::uint32_t seed);
    // One movable block, whole.
    void (*block)(cairo_t*, const levelScene&, const levelTheme&, const sceneBlock&);
};

struct levelTheme {
    const char* name;
    themePalette colours;
    themePainters paint;
};
