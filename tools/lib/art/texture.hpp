// The marks the materials are made of: tones varied by noise, veins through a stone, the wavy
// lines of grain and ripples, and speckle.
#pragma once

#include "boardGeometry.hpp"

struct levelScene;

// A tone a little lighter or darker than `c`, by up to `spread`.
rgb varied(rgb c, noise& n, double spread);

// Veins through a stone: long lines that drift one way across the whole board, each a fine
// core in a faint halo, some with a branch.
void paintVeins(cairo_t* cr, const levelScene& s, int salt, rgb colour, double alpha,
                double density);

// A line across `length` that wanders a little, as grain and ripples do.
void wavyLine(cairo_t* cr, double x0, double y0, double length, bool horizontal, double amplitude,
              double wave, double phase);

// `count` round dots in `b`, dark and light at random, of radii from `smallest` to `largest`.
void paintSpeckle(cairo_t* cr, const box& b, noise& n, int count, double smallest, double largest,
                  rgb dark, rgb light, double alpha);
