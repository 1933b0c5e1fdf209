// The materials of the themes: each theme's floor, walls and the grain of its blocks.
#pragma once

#include "levelTheme.hpp"

// Declares the painters a theme is built from, in three families that each keep one signature.
// Floor painters take the cairo context, the scene and the theme; wall painters take the same
// three plus a list of cells; block painters take a single box with its colour, opacity and seed.
// Because the signatures match within a family, one painter can stand in for another through a
// function pointer, so a parameter changed in one has to change in its whole family.
void stoneFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
// Walls get their squares as an explicit list rather than only through the scene, so the caller
// decides which squares a call covers. The list is const: a painter needing another order must
// copy it.
void stoneWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells);
void slateFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void slateWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells);
void grassFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void hedgeWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells);
void trayFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void trayWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells);
void asphaltFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void kerbWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells);
void iceFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void snowWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells);
void sandFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void sandstoneWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                    const std::vector<position>& cells);
void darkWoodFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void brassWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells);
void marbleFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void marbleWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                 const std::vector<position>& cells);

// Block materials, as themePainters::body.
void glossyBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed);
// The seed is unsigned, so a negative int passed here wraps: -1 arrives as 4294967295.
void matteSlateBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                    std::uint32_t seed);
void woodenBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed);
void frostedBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                 std::uint32_t seed);
void grainyBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed);
void lacquerBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                 std::uint32_t seed);
void marbleBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed);
