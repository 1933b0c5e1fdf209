// Movable blocks as they are drawn: raised and lit part by part, hatched when they pass
// through others, and the cars and lorries of a car park.
#pragma once

#include "boardGeometry.hpp"

struct levelScene;
struct sceneBlock;
struct levelTheme;

// Which way a block's hatching runs. Blocks of one solidity share a way, and each other
// solidity of the scene gets another, so groups that pass through different blocks tell apart.
enum class hatching { none, rising, falling, upright, level };
hatching hatchingOf(const levelScene& s, int solidity);
// Lines across `b` in colour `c`; the caller clips them to the shape.
void paintHatching(cairo_t* cr, const box& b, double u, hatching way, rgb c, double alpha);

// A raised block in the theme's material, each part of it lit on its own, so the parts of a
// block that are apart look alike.
void paintBlock(cairo_t* cr, const levelScene& s, const levelTheme& t, const sceneBlock& p);

// A solid block that moves along one axis and is a straight run of cells along it: the shape a
// car (2 cells) or a lorry (3 or more) takes on a car park.
bool isVehicle(const sceneBlock& p);
// A vehicle seen from above when `p` is one, a block otherwise.
void paintVehicleOrBlock(cairo_t* cr, const levelScene& s, const levelTheme& t,
                         const sceneBlock& p);
