// The themes a level is drawn in: one row each, its palette and its painters.
#include "themes.hpp"

#include "blockArt.hpp"
#include "bodyArt.hpp"
#include "floorArt.hpp"
#include "wallArt.hpp"

#include <stdexcept>

namespace {

std::vector<levelTheme> themeTable() {
    using f = captionFinish;
    return {
        {"stone",
         {{0.17, 0.19, 0.24},
          {0.56, 0.53, 0.49},
          {0.93, 0.27, 0.24},
          {{0.5, 0.7, 1}, {0.8, 0.64, 1}, {0.5, 0.88, 0.95}, {1, 0.7, 0.88}},
          {0.9, 0.88, 0.84},
          {0.74, 0.72, 0.68},
          {0.2, 0.18, 0.16},
          {0.8, 0.77, 0.72},
          f::engraved,
          rgb{0.66, 0.63, 0.58}},
         {stoneFloor, stoneWalls, glossyBody, paintBlock}},
        {"slate",
         {{0.12, 0.13, 0.15},
          {0.3, 0.33, 0.38},
          {0.95, 0.3, 0.27},
          {{0.52, 0.72, 1}, {0.8, 0.66, 1}, {0.5, 0.88, 0.94}, {1, 0.72, 0.88}},
          {0.86, 0.88, 0.92},
          {0.38, 0.5, 0.64},
          {0.76, 0.8, 0.86},
          {0.06, 0.07, 0.09},
          f::engraved,
          rgb{0.26, 0.29, 0.34}},
         {slateFloor, slateWalls, matteSlateBody, paintBlock}},
        {"garden",
         {{0.1, 0.21, 0.07},
          {0.2, 0.42, 0.16},
          {0.95, 0.28, 0.26},
          {{0.5, 0.7, 1}, {0.82, 0.66, 1}, {1, 0.7, 0.88}, {0.55, 0.9, 0.98}},
          {0.97, 0.96, 0.92},
          {0.36, 0.66, 0.28},
          {0.98, 0.97, 0.88},
          {0.05, 0.16, 0.04},
          f::painted,
          rgb{0.5, 0.32, 0.17}},
         {grassFloor, hedgeWalls, glossyBody, paintBlock}},
        {"wood",
         {{0.28, 0.17, 0.09},
          {0.5, 0.3, 0.15},
          {0.94, 0.28, 0.22},
          {{0.52, 0.72, 1}, {0.8, 0.64, 0.98}, {0.5, 0.88, 0.94}},
          {0.98, 0.95, 0.86},
          {0.74, 0.52, 0.3},
          {0.96, 0.86, 0.66},
          {0.18, 0.09, 0.03},
          f::engraved,
          std::nullopt},
         {trayFloor, trayWalls, woodenBody, paintBlock}},
        {"asphalt",
         {{0.17, 0.18, 0.2},
          {0.56, 0.56, 0.54},
          {0.95, 0.28, 0.25},
          {{0.45, 0.66, 1}, {0.8, 0.64, 1}, {0.5, 0.88, 0.94}},
          {0.86, 0.88, 0.92},
          {0.97, 0.74, 0.12},
          {0.98, 0.86, 0.2},
          {0.12, 0.12, 0.12},
          f::painted,
          std::nullopt},
         {asphaltFloor, kerbWalls, glossyBody, paintVehicleOrBlock}},
        {"ice",
         {{0.1, 0.2, 0.36},
          {0.9, 0.95, 1},
          {0.97, 0.32, 0.34},
          {{0.55, 0.75, 1}, {0.84, 0.68, 1}, {1, 0.72, 0.88}, {0.55, 0.92, 0.9}},
          {0.92, 0.93, 0.96},
          {0.72, 0.88, 0.98},
          {0.26, 0.46, 0.68},
          {1, 1, 1},
          f::engraved,
          std::nullopt},
         {iceFloor, snowWalls, frostedBody, paintBlock}},
        {"sand",
         {{0.95, 0.88, 0.68},
          {0.76, 0.5, 0.28},
          {0.74, 0.1, 0.11},
          {{0.1, 0.2, 0.5}, {0.3, 0.15, 0.45}, {0.04, 0.26, 0.46}},
          {0.22, 0.27, 0.44},
          {0.9, 0.62, 0.32},
          {0.36, 0.18, 0.07},
          {0.98, 0.82, 0.6},
          f::engraved,
          rgb{0.84, 0.62, 0.38}},
         {sandFloor, sandstoneWalls, grainyBody, paintBlock}},
        {"brass",
         {{0.2, 0.12, 0.07},
          {0.8, 0.62, 0.28},
          {0.95, 0.28, 0.25},
          {{0.5, 0.7, 1}, {0.8, 0.64, 0.98}, {0.5, 0.88, 0.94}},
          {0.97, 0.95, 0.88},
          {0.86, 0.68, 0.3},
          {0.3, 0.2, 0.06},
          {1, 0.93, 0.66},
          f::engraved,
          rgb{0.86, 0.7, 0.34}},
         {darkWoodFloor, brassWalls, lacquerBody, paintBlock}},
        {"marble",
         {{0.93, 0.92, 0.89},
          {0.32, 0.36, 0.38},
          {0.74, 0.1, 0.12},
          {{0.1, 0.2, 0.5}, {0.3, 0.15, 0.45}, {0.04, 0.26, 0.46}},
          {0.22, 0.27, 0.44},
          {0.86, 0.84, 0.8},
          {0.93, 0.8, 0.46},
          {0.08, 0.08, 0.09},
          f::engraved,
          std::nullopt},
         {marbleFloor, marbleWalls, marbleBody, paintBlock}},
    };
}

} // namespace

const std::vector<levelTheme>& themes() {
    static const std::vector<levelTheme> table = themeTable();
    return table;
}

const levelTheme& themeNamed(const std::string& name) {
    if (name.empty()) {
        return themes().front();
    }
    std::string known;
    for (const levelTheme& t : themes()) {
        if (t.name == name) {
            return t;
        }
        known += std::string(known.empty() ? "" : ", ") + t.name;
    }
    throw std::runtime_error("unknown theme \"" + name + "\"; the themes are " + known);
}
