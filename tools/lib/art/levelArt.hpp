// Pictures of a level: its board and walls, its movable blocks, and small views for the browser.
#pragma once

#include "canvas.hpp"
#include "levelCheck.hpp"
#include "levelScene.hpp"
#include "levelSource.hpp"

class niveau;

// In the theme of `looks`: with a key there, the level's last block is the key (a level source
// writes its key block last) and takes the theme's key colour; the other movable blocks with
// targets get the theme's block colours in turn; blocks that only stand in the way share its
// plain colour (fixed blocks never move, so their targets are not marked). Throws
// std::runtime_error when a square is not on a whole cell of the board's grid, since the
// pictures are drawn cell by cell, and when the theme or the emblem is unknown or the caption
// has no room.
levelScene sceneOf(const niveau& level, const levelLooks& looks = {});

// Whether a target of the key starts under another movable block, where the player would not
// see it: the walls beside it then carry bars in the key's colour.
bool keyTargetStartsHidden(const levelScene& scene);

// Both fill the board's pixel grid, cells of `sizex` x `sizey` from (0, 0).
void paintBackground(cairo_t* cr, const levelScene& scene);
void paintForeground(cairo_t* cr, const levelScene& scene);

// The snapshot is the level at its start, scaled to fit and centred; the cover a little board
// of the pack's first level with the pack's emblem on a medal.

canvas backgroundPicture(const levelScene& scene);
canvas foregroundPicture(const levelScene& scene);
canvas snapshotPicture(const levelScene& scene);
canvas coverPicture(const levelScene& firstLevel);
