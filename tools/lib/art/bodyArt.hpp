// The block materials of the themes, as themePainters::body: the grain a block's part is
// filled with.
#pragma once

#include "levelTheme.hpp"

// Seven materials share one signature, so a theme can swap one for another without its caller
// changing. Each takes the area to cover as a box, a base colour with an opacity, and a seed
// handed in by the caller, so no generator state is declared here.
void glossyBody(cairo_t* cr, const box& part, double u, rgb colour, double alpha,
                std::uint32_t seed);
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
