// Pictures for the benchmarks' boards, painted rather than read.
#pragma once

#include "niveau.hpp"

#include <SFML/Graphics.hpp>

// A background and a foreground picture of the board's size, of colours that change from pixel
// to pixel, so the squares' pieces of the foreground differ.
inline void paintPictures(niveau& level, unsigned width, unsigned height) {
    level.background.create(width, height);
    level.foreground.create(width, height);
    for (unsigned y = 0; y < height; y++) {
        for (unsigned x = 0; x < width; x++) {
            level.background.setPixel(
                x, y, sf::Color(static_cast<sf::Uint8>(x / 8), 40, static_cast<sf::Uint8>(y / 8)));
            level.foreground.setPixel(x, y,
                                      sf::Color(static_cast<sf::Uint8>(x / 5),
                                                static_cast<sf::Uint8>(y / 4),
                                                static_cast<sf::Uint8>((x * 7) ^ (y * 3))));
        }
    }
}
