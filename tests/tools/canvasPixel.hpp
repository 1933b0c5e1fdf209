// Reading one pixel of a drawn picture, for the art's tests.
#pragma once

#include "canvas.hpp"

#include <cstdint>
#include <cstring>

struct pixel {
    int r, g, b, a; // premultiplied, as Cairo keeps them
};

inline pixel at(const canvas& c, int x, int y) {
    cairo_surface_t* s = c.surface();
    cairo_surface_flush(s);
    const unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255), int(v >> 24)};
}
