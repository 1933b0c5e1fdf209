// The hardest positions of a set of blocks: every placement of a template's blocks on its
// board, grouped into the parts that moves connect, with each placement's fewest moves to a
// solved placement of its part, found by searching backwards from all of them at once.
#pragma once

#include "cellBoard.hpp"
#include "search.hpp"

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// How far a run has come: the placements counted or listed so far, all of them (once counted),
// the parts searched and the placements in them.
struct generateProgress {
    enum { counting, listing, searching } stage;
    std::size_t sofar;
    std::size_t placements;
    std::size_t parts;
    std::size_t done;
};

struct generateOptions {
    stepMetric metric = stepMetric::steps; // what ranks the positions
    bool classic = false;
    std::size_t count = 10;    // positions to keep
    std::size_t maxMemory = 0; // bytes the tables may take; 0: the default ceiling
    std::size_t jobs = 0; // threads searching the parts; 0: one a core. The result is the same.
    // A part that grows past this many placements is searched by all the threads together, once
    // the smaller ones are done. The result is the same.
    std::size_t sharedPart = std::size_t(1) << 13;
    // Positions of the template's blocks (the template with its blocks moved) whose figures
    // are wanted too.
    std::vector<cellBoard> probes;
    // Called now and then on the calling thread.
    std::function<void(const generateProgress&)> onProgress;
};

struct placementFigures {
    int steps = -1; // fewest moves to a solved placement; -1 when its part has none
    int drags = -1;
    std::size_t part = 0; // placements in its part; 0 for a position that is no placement
};

struct generatedPosition {
    cellBoard board; // the template with its movable blocks moved
    placementFigures figures;
};

// tooMany: the placements alone need more than the memory limit, found before they are
// listed; tooDeep: a part needs more than 65534 moves, more than the distance tables hold.
enum class generateEnd { done, memoryLimit, tooMany, tooDeep };

struct generateResult {
    generateEnd end = generateEnd::done;
    // Every legal placement; with tooMany, the most that the memory limit holds (there are more).
    std::size_t placements = 0;
    double mostPlacements = 0; // at most how many the blocks' choices allow
    std::size_t parts = 0;
    std::size_t solvableParts = 0; // parts holding a solved placement
    std::size_t done = 0;          // placements whose part was searched
    int hardestSteps = -1;
    int hardestDrags = -1;
    // The hardest first by the chosen metric, then by the other, one of each set of positions
    // that differ only by blocks alike or by a symmetry of the template.
    std::vector<generatedPosition> hardest;
    std::vector<placementFigures> probes; // by probe
    std::size_t memory = 0;               // the most the tables held, in bytes
    // Placements of solvable parts from which no solved one can be reached: none, since every
    // move can be undone by moves.
    std::size_t stranded = 0;
};

// Empty when the template can be generated from; else why not.
std::string generateProblem(const cellBoard& board);

// Call only when generateProblem is empty.
generateResult generate(const cellBoard& board, const generateOptions& options);
