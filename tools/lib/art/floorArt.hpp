// The floors of the themes, as themePainters::floor: the board under the walls and blocks.
#pragma once

#include "levelTheme.hpp"

void stoneFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void slateFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void grassFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void trayFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void asphaltFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void iceFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void sandFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void darkWoodFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
void marbleFloor(cairo_t* cr, const levelScene& s, const levelTheme& t);
