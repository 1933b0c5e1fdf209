// Breadth-first search for the shortest solution of a level over whole-cell positions.
#pragma once

#include "cellBoard.hpp"

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

enum class stepMetric {
    steps, // one-cell steps of the held block
    drags  // holds of one block, whatever path it takes and whatever it pushes
};

struct searchOptions {
    stepMetric metric = stepMetric::steps;
    bool classic = false; // no pushing: a block moves only into cells no colliding block holds
    std::size_t maxStates = 10000000;
    // Bytes the search's tables may hold, their next growth included; none by default.
    std::size_t maxMemory = std::numeric_limits<std::size_t>::max();
    bool wholeSpace = false; // go on past the first solution until every position is reached
    // Called each time the search begins a deeper level, with the positions stored so far.
    std::function<void(int depth, std::size_t positions)> onDepth;
};

// The memory limit is also where the search stops when an allocation fails.
enum class searchEnd { solved, unsolvable, stateLimit, memoryLimit };

// One hold of a block: the path its first square takes, one-cell steps.
struct drag {
    std::size_t piece; // index in the board's pieces
    cell from;         // the piece's first square before the drag
    std::vector<cell> steps;
    int pushed = 0; // other blocks that this drag moves
};

struct searchResult {
    searchEnd end = searchEnd::unsolvable;
    int length = 0;            // of the solution, in the chosen metric
    int depth = 0;             // when not solved: every solution is longer than this
    std::size_t positions = 0; // distinct positions reached, identical pieces not told apart
    std::size_t memory = 0;    // the most the search's tables held, in bytes
    std::vector<drag> solution;
};

// Empty when the search can run on the board; else why not (a level the game could not play
// the way the search assumes, or one with more than 4096 cells that blocks can stand on).
std::string searchProblem(const cellBoard& board);

// The board's edges count as walls. Call only when searchProblem is empty.
searchResult search(const cellBoard& board, const searchOptions& options);

// One one-cell step of a piece, pushing as the search does; the pieces that move are moved in
// `board`. False, with the board unchanged, when the step fails. The board must be searchable.
bool stepPiece(cellBoard& board, std::size_t piece, cell direction, bool classic);
