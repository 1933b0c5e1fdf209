// Contrast a player can rely on, measured in the pictures every theme draws: target outlines and
// blocks stand out from the floor, and the key from every other block, also for a player who
// tells red from green apart poorly.
#include "blockArt.hpp"
#include "canvasPixel.hpp"
#include "levelFiles.hpp"
#include "levelSource.hpp"
#include "scratchDir.hpp"
#include "themes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Colours in linear light, where means of pixels are taken.
struct light {
    double r, g, b;
};

double linearOf(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Relative luminance and contrast ratio as WCAG 2.1 defines them.
double luminance(light c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

double contrastRatio(light a, light b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using matrix = std::array<std::array<double, 3>, 3>;

light times(const matrix& m, light c) {
    auto row = [&](int i) {
        return std::clamp(m[i][0] * c.r + m[i][1] * c.g + m[i][2] * c.b, 0.0, 1.0);
    };
    return {row(0), row(1), row(2)};
}

// Machado, Oliveira and Fernandes (2009), severity 1, on linear RGB.
const matrix protanopia = {{{0.152286, 1.052583, -0.204868},
                            {0.114503, 0.786281, 0.099216},
                            {-0.003882, -0.048116, 1.051998}}};
const matrix deuteranopia = {{{0.367322, 0.860646, -0.227968},
                              {0.280085, 0.672501, 0.047413},
                              {-0.011820, 0.042940, 0.968881}}};

struct lab {
    double l, a, b;
};

// CIELAB of an sRGB colour, D65 white.
lab labOf(light c) {
    const double x = (0.4124 * c.r + 0.3576 * c.g + 0.1805 * c.b) / 0.95047;
    const double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    const double z = (0.0193 * c.r + 0.1192 * c.g + 0.9505 * c.b) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The CIEDE2000 colour difference, as Sharma, Wu and Dalal (2005) set it out.
double ciede2000(lab one, lab two) {
    const double pi = 3.14159265358979323846;
    const double degree = pi / 180;
    const double c1 = std::hypot(one.a, one.b), c2 = std::hypot(two.a, two.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * one.a, a2 = (1 + g) * two.a;
    const double cp1 = std::hypot(a1, one.b), cp2 = std::hypot(a2, two.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        const double h = std::atan2(b, a) / degree;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(one.b, a1), h2 = hue(two.b, a2);
    const double dL = two.l - one.l, dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh / 2 * degree);
    const double lMean = (one.l + two.l) / 2, cpMean = (cp1 + cp2) / 2;
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::abs(h1 - h2) <= 180)
            hMean /= 2;
        else
            hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t =
        1 - 0.17 * std::cos((hMean - 30) * degree) + 0.24 * std::cos(2 * hMean * degree) +
        0.32 * std::cos((3 * hMean + 6) * degree) - 0.2 * std::cos((4 * hMean - 63) * degree);
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rC = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
    const double sL = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sC = 1 + 0.045 * cpMean, sH = 1 + 0.015 * cpMean * t;
    const double rT = -std::sin(2 * dTheta * degree) * rC;
    return std::sqrt(std::pow(dL / sL, 2) + std::pow(dC / sC, 2) + std::pow(dH / sH, 2) +
                     rT * (dC / sC) * (dH / sH));
}

TEST(artContrast, contrastRatioIsWcags) {
    const struct {
        int line;
        light one, two;
        double ratio;
    } rows[] = {
        {__LINE__, {1, 1, 1}, {0, 0, 0}, 21},
        {__LINE__, {0, 0, 0}, {1, 1, 1}, 21},
        {__LINE__, {0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}, 1},
        {__LINE__, {0, 1, 0}, {1, 0, 0}, 0.7652 / 0.2626},
        {__LINE__, {0.1, 0.1, 0.1}, {0.25, 0.25, 0.25}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_NEAR(contrastRatio(row.one, row.two), row.ratio, 1e-9);
    }
}

TEST(artContrast, ciede2000GivesThePublishedDifferences) {
    // Pairs of the test data Sharma, Wu and Dalal published with the formula.
    const struct {
        int line;
        lab one, two;
        double difference;
    } rows[] = {
        {__LINE__, {50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {__LINE__, {50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0},
        {__LINE__, {50, 0, 0}, {50, -1, 2}, 2.3669},
        {__LINE__, {50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
        {__LINE__, {50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {__LINE__, {50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0},
        {__LINE__, {60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {__LINE__, {22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
        {__LINE__, {90.8027, -2.0831, 1.441}, {91.1528, -1.6435, 0.0447}, 1.4441},
        {__LINE__, {2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_NEAR(ciede2000(row.one, row.two), row.difference, 5e-5);
        EXPECT_NEAR(ciede2000(row.two, row.one), row.difference, 5e-5);
    }
}

// Neither simulation changes a grey, and each leaves red and green alike in hue.
TEST(artContrast, dichromatsSeeGreysAsTheyAreAndRedNearGreen) {
    for (const matrix* m : {&protanopia, &deuteranopia}) {
        SCOPED_TRACE(m == &protanopia ? "protanopia" : "deuteranopia");
        for (double level : {0.0, 0.2, 1.0}) {
            const light grey = times(*m, {level, level, level});
            EXPECT_NEAR(grey.r, level, 1e-3);
            EXPECT_NEAR(grey.g, level, 1e-3);
            EXPECT_NEAR(grey.b, level, 1e-3);
        }
        const lab red = labOf(times(*m, {linearOf(0.8), linearOf(0.3), 0}));
        const lab green = labOf(times(*m, {linearOf(0.3), linearOf(0.55), 0}));
        EXPECT_LT(ciede2000(red, green), 20);
        EXPECT_GT(ciede2000(labOf({linearOf(0.8), linearOf(0.3), 0}),
                            labOf({linearOf(0.3), linearOf(0.55), 0})),
                  20);
    }
}

// The mean of opaque pixels, in linear light.
class meanLight {
public:
    void add(pixel p) {
        sum.r += linearOf(p.r / 255.0);
        sum.g += linearOf(p.g / 255.0);
        sum.b += linearOf(p.b / 255.0);
        ++count;
    }
    light mean() const { return {sum.r / count, sum.g / count, sum.b / count}; }

private:
    light sum{0, 0, 0};
    double count = 0;
};

light meanOver(const canvas& c, const box& area) {
    meanLight m;
    for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y)
        for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x)
            m.add(at(c, x, y));
    return m.mean();
}

// How a block is drawn: solid, a ghost that passes through others, or a car where the theme
// draws vehicles. A block on a rail elsewhere is a solid one with an arrow on it, a sign as a
// caption is, and is left out.
enum class kind { solid, ghost, car };

const char* nameOf(kind k) {
    return k == kind::solid ? "solid" : k == kind::ghost ? "ghost" : "car";
}

std::vector<kind> kindsOf(const levelTheme& t) {
    if (t.paint.block == paintVehicleOrBlock)
        return {kind::solid, kind::ghost, kind::car};
    return {kind::solid, kind::ghost};
}

// A board of one block a row, each a domino lying with its target two cells to its right: one
// for each of the theme's block colours, then a block without target, then the key.
std::string boardOf(const levelTheme& t, kind k) {
    const std::size_t coloured = t.colours.blocks.size();
    std::string letters;
    for (std::size_t i = 0; i < coloured; ++i)
        letters += static_cast<char>('A' + i);
    letters += "YZ";
    std::string text = std::string("theme: ") + t.name + "\nkey: Z\ncell: 64\n";
    std::string list;
    for (char l : letters)
        list += std::string(list.empty() ? "" : " ") + l + (k == kind::ghost ? "=1" : "");
    if (k == kind::ghost)
        text += "solidity: " + list + "\n";
    if (k == kind::car)
        text += "horizontal: " + list + "\n";
    text += "\nboard:\n########\n";
    for (char l : letters) {
        const char target = l == 'Y' ? '.' : static_cast<char>(l - 'A' + 'a');
        text += std::string("#") + l + l + "." + target + target + ".#\n";
        text += "#......#\n";
    }
    text += "########\n";
    return text;
}

levelScene sceneOf(const std::string& source) {
    const levelSource level = parseLevelSource(source, "contrast.level");
    scratchDir dir;
    std::ofstream(dir.path + "/level.xml") << levelXml(level);
    return loadScene(dir.path, level.looks);
}

canvas drawn(const levelScene& s, bool withBlocks) {
    canvas c(s.width(), s.height());
    paintBackground(c.cr(), s);
    if (withBlocks)
        paintForeground(c.cr(), s);
    return c;
}

// What the test measures of one block: its colour, the floor under it, and for a block with
// a target its outline and the floor there.
struct measured {
    std::string name;
    light block, floor;
    bool outlined = false;
    light outline{}, targetFloor{};
};

std::vector<measured> measure(const levelTheme& t, kind k) {
    const levelScene scene = sceneOf(boardOf(t, k));
    levelScene bare = scene;
    for (sceneBlock& p : bare.blocks)
        p.targets.clear();
    const canvas board = drawn(scene, true), floor = drawn(bare, false),
                 targets = drawn(scene, false);
    std::vector<measured> found;
    for (const sceneBlock& p : scene.blocks) {
        if (!p.movable)
            continue;
        measured m;
        m.name = p.key               ? "the key"
                 : p.targets.empty() ? "a block without target"
                                     : "block colour " + std::to_string(found.size() + 1);
        const box cells = boundsOf(scene, p.cells);
        const double inset = scene.sizey / 4.0;
        const box middle{cells.left + inset, cells.top + inset, cells.right - inset,
                         cells.bottom - inset};
        m.block = meanOver(board, middle);
        m.floor = meanOver(floor, middle);
        if (!p.targets.empty()) {
            std::vector<position> all;
            for (const auto& t : p.targets)
                all.insert(all.end(), t.begin(), t.end());
            const box area = boundsOf(scene, all);
            // The outline is what the target changes most: the twentieth of its box's pixels
            // furthest from the bare floor.
            struct changed {
                double by;
                int x, y;
            };
            std::vector<changed> pixels;
            for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y)
                for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x) {
                    const pixel a = at(targets, x, y), b = at(floor, x, y);
                    pixels.push_back({std::hypot(a.r - b.r, a.g - b.g, a.b - b.b), x, y});
                }
            std::sort(pixels.begin(), pixels.end(),
                      [](const changed& a, const changed& b) { return a.by > b.by; });
            pixels.resize(pixels.size() / 20);
            meanLight outline;
            for (const changed& c : pixels)
                outline.add(at(targets, c.x, c.y));
            m.outlined = true;
            m.outline = outline.mean();
            m.targetFloor = meanOver(floor, area);
        }
        found.push_back(m);
    }
    return found;
}

TEST(artContrast, outlinesAndBlocksStandOutFromTheFloor) {
    for (const levelTheme& t : themes())
        for (kind k : kindsOf(t)) {
            for (const measured& m : measure(t, k)) {
                SCOPED_TRACE(std::string(t.name) + ", " + nameOf(k) + ", " + m.name);
                EXPECT_GE(contrastRatio(m.block, m.floor), 3.0) << "the block";
                if (m.outlined) {
                    EXPECT_GE(contrastRatio(m.outline, m.targetFloor), 3.0) << "its outline";
                }
            }
        }
}

TEST(artContrast, theKeyStandsApartForDichromats) {
    for (const levelTheme& t : themes())
        for (kind k : kindsOf(t)) {
            const std::vector<measured> blocks = measure(t, k);
            const measured& key = blocks.back();
            for (const matrix* m : {&protanopia, &deuteranopia})
                for (const measured& other : blocks) {
                    if (&other == &key)
                        continue;
                    SCOPED_TRACE(std::string(t.name) + ", " + nameOf(k) + ", " + other.name +
                                 (m == &protanopia ? ", protanopia" : ", deuteranopia"));
                    const double d =
                        ciede2000(labOf(times(*m, key.block)), labOf(times(*m, other.block)));
                    EXPECT_GE(d, 20.0);
                }
        }
}

} // namespace
