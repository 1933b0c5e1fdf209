// The signs on the packs' covers: simple vector marks, each struck on a medal of the pack's
// theme colour, so that packs tell apart at a glance.
#pragma once

#include "canvas.hpp"

#include <string>
#include <vector>

struct emblem {
    const char* name;
    // Adds the sign's shape to the path, centred on (0, 0) within a radius of `size`, to be
    // filled with the winding rule: its holes go round the other way.
    void (*shape)(cairo_t* cr, double size);
};

const std::vector<emblem>& emblems();
// The emblem of that name; throws std::runtime_error naming the emblems there are otherwise.
const emblem& emblemNamed(const std::string& name);

// A medal of `colour` with the emblem struck on it, centred on (cx, cy).
void paintMedal(cairo_t* cr, const emblem& sign, rgb colour, double cx, double cy, double radius);
