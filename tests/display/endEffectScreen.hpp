// A board-like window, a test picture and picture measures for the effect display tests.
#pragma once

#include "endEffect.hpp"
#include "globalDef.hpp"
#include "scratchDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace endEffectTest {

const unsigned width = 320;
const unsigned height = 240;

// Red top left, green top right, blue bottom left, yellow bottom right: a picture turned over or
// mirrored is told apart from the original by its quadrants alone.
const sf::Color quadrantColours[4] = {sf::Color(200, 40, 40), sf::Color(40, 200, 40),
                                      sf::Color(40, 40, 200), sf::Color(200, 200, 40)};

// The four quadrants, each with a fine checker over it so that blurs and waves change pixels.
inline sf::Image testPicture() {
    sf::Image picture;
    picture.create(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            sf::Color c = quadrantColours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            if ((x / 4 + y / 4) % 2 == 0) {
                c.r = static_cast<sf::Uint8>(c.r + 40);
                c.g = static_cast<sf::Uint8>(c.g + 40);
                c.b = static_cast<sf::Uint8>(c.b + 40);
            }
            picture.setPixel(x, y, c);
        }
    return picture;
}

inline int channelDifference(sf::Color a, sf::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Mean summed-channel difference of the two pictures over a box.
inline double meanDifference(const sf::Image& a, const sf::Image& b, sf::IntRect box) {
    double sum = 0;
    for (int y = box.top; y < box.top + box.height; ++y)
        for (int x = box.left; x < box.left + box.width; ++x)
            sum += channelDifference(a.getPixel(x, y), b.getPixel(x, y));
    return sum / (box.width * box.height);
}

inline double meanDifference(const sf::Image& a, const sf::Image& b) {
    return meanDifference(a, b, sf::IntRect(0, 0, width, height));
}

// How much neighbouring pixels differ on average: lower is smoother.
inline double meanNeighbourDifference(const sf::Image& picture) {
    double sum = 0;
    for (unsigned y = 0; y + 1 < height; ++y)
        for (unsigned x = 0; x + 1 < width; ++x) {
            sf::Color here = picture.getPixel(x, y);
            sum += channelDifference(here, picture.getPixel(x + 1, y));
            sum += channelDifference(here, picture.getPixel(x, y + 1));
        }
    return sum / (2.0 * (width - 1) * (height - 1));
}

// The quadrant colour nearest to the mean of the 9 × 9 box around (x, y).
inline int nearestQuadrant(const sf::Image& picture, int x, int y) {
    double r = 0, g = 0, b = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            sf::Color c = picture.getPixel(x + dx, y + dy);
            r += c.r / 81.0;
            g += c.g / 81.0;
            b += c.b / 81.0;
        }
    // Compare directions rather than levels, so a darkened quadrant is still recognised.
    int best = 0;
    double bestScore = -1;
    for (int q = 0; q < 4; ++q) {
        sf::Color c = quadrantColours[q];
        double dot = r * c.r + g * c.g + b * c.b;
        double score =
            dot / std::sqrt((r * r + g * g + b * b) * (c.r * c.r + c.g * c.g + c.b * c.b));
        if (score > bestScore) {
            bestScore = score;
            best = q;
        }
    }
    return best;
}

// A window that shows the test picture as the board's last frames, paced like the board.
class boardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        openCentred(window, width, height, "Quarn", sf::Style::Close);
        board = testPicture();
        boardTexture.loadFromImage(board);
        sf::Sprite sprite(boardTexture);
        sf::Clock clock;
        for (int frame = 0; frame < 3; ++frame) {
            window.clear();
            window.draw(sprite);
            window.display();
            paceFrame(clock);
        }
    }

    sf::Image shown() const { return endEffect::capture(window); }

    gameWindow window;
    sf::Image board;
    sf::Texture boardTexture;
};

} // namespace endEffectTest
