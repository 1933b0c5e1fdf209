// The walls of the themes, as themePainters::walls: the fixed cells that nothing passes.
#pragma once

#include "levelTheme.hpp"

void stoneWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells);
void slateWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells);
void hedgeWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells);
void trayWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells);
void kerbWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells);
void snowWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
               const std::vector<position>& cells);
void sandstoneWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                    const std::vector<position>& cells);
void brassWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                const std::vector<position>& cells);
void marbleWalls(cairo_t* cr, const levelScene& s, const levelTheme& t,
                 const std::vector<position>& cells);
