// quarn-level solve: the shortest solution of a level under the game's rules, and its moves.
#include "cellBoard.hpp"
#include "commands.hpp"
#include "globalDef.hpp"
#include "memoryBudget.hpp"
#include "niveau.hpp"
#include "progressLine.hpp"
#include "search.hpp"
#include "toolCommands.hpp"

#include <algorithm>
#include <exception>
#include <iostream>
#include <limits>
#include <new>
#include <optional>

namespace {

// A block as a person finds it on the board, without its colour.
std::string blockName(const piece& p) {
    // The box starts from the first square, so a piece needs at least one.
    int left = p.squares[0].x, right = left, top = p.squares[0].y, bottom = top;
    for (cell c : p.squares) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    // Both ends belong to the block, hence the + 1: columns 2 to 4 make a width of 3.
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    std::string name = p.direction == horizontalOnly ? "horizontal-only "
                       : p.direction == verticalOnly ? "vertical-only "
                                                     : "";
    // As many squares as the box has cells means a full rectangle, provided no two share a cell: 6
    // squares in a 3 by 2 box give "3x2 block". An L of 3 squares in a 2 by 2 box falls short of 4
    // and becomes "3-square block".
    if (static_cast<int>(p.squares.size()) == width * height)
        name += std::to_string(width) + "x" + std::to_string(height) + " block";
    else
        name += std::to_string(p.squares.size()) + "-square block";
    if (p.solidity != 0)
        name += " of solidity " + std::to_string(p.solidity);
    return name;
}

// Joins runs of equal steps: right, right, down becomes "right 2, down 1". The outer loop has no
// increment of its own; `i` jumps to the end of each run. A run holds at least the step it starts
// with, so the loop always moves on.
std::string pathText(const std::vector<cell>& steps) {
    std::string text;
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t j = i;
        while (j < steps.size() && steps[j] == steps[i])
            ++j;
        // A step goes along one axis, so x is looked at first and y decides only when x is 0. Rows
        // grow downwards, so a positive y reads "down".
        const cell s = steps[i];
        text += (i > 0 ? ", " : "") +
                std::string(s.x > 0   ? "right "
                            : s.x < 0 ? "left "
                            : s.y > 0 ? "down "
                                      : "up ") +
                std::to_string(j - i);
        i = j;
    }
    return text;
}

// Fills `lvl` for the caller and returns false once the refusal is on `err`. True says only that
// the file was loaded; whether the level can be searched is decided afterwards in runSolve.
bool readLevel(const std::string& dir, niveau& lvl, std::ostream& err) {
    // Named and declared ahead of the load so that it lives until the function returns; an unnamed
    // temporary would be gone before loadLevel ran.
    const quietSfmlErrors quiet;
    std::optional<levelRefusal> refused = loadLevel(lvl, dir);
    if (refused)
        err << dir << "/level.xml: the game rejects the file: " << refused->message << "\n";
    return !refused;
}

// Eighteen digits stay below 2^63, so stoull cannot overflow and throw; the digit test keeps out
// the signs and spaces it would accept. "0" returns false although `value` has been overwritten,
// which does no harm in runSolve because the argument is then refused and the run ends.
bool parseCount(const std::string& text, std::size_t& value) {
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoull(text);
    return value > 0;
}

} // namespace

std::string solveHelp() {
    return "usage: solve DIR [--metric steps|drags] [--classic] [--max-states N]\n"
           "                 [--max-memory B] [--quiet]\n"
           "\n"
           "Searches breadth-first, over positions where every block stands on whole cells,\n"
           "for the fewest moves to a position where every square with targets stands on one\n"
           "of them, under the game's rules: the held block takes one-cell steps; a step\n"
           "pushes every block in its way, and what those push in turn, by the same step; it\n"
           "fails as a whole on a fixed block, on a block whose direction forbids it and on\n"
           "the board's edge, which counts as a wall (check reports blocks that can leave);\n"
           "blocks of the same non-zero solidity pass through each other.\n"
           "  --metric steps   count one-cell steps (the default)\n"
           "  --metric drags   count holds: one block held along any path, pushes included\n"
           "  --classic        no pushing: a block moves only into cells that no block it\n"
           "                   collides with holds\n"
           "  --max-states N   give up after N positions (default 10000000)\n"
           "  --max-memory B   give up before the search holds more than B bytes (K, M or G\n"
           "                   for a power of 1024; default a quarter of the machine's\n"
           "                   memory), never more than the address-space limit (ulimit -v)\n"
           "  --quiet          no progress line on a terminal's standard error\n"
           "\n"
           "Prints the minimum, the positions reached (blocks alike in shape, direction,\n"
           "solidity and targets are not told apart) and the moves, each naming the block by\n"
           "the cell (column, row, from 0) of its first square. Moves by part of a cell, which\n"
           "a drag can make before the snap, are not searched; a block hidden whole under\n"
           "later blocks of its solidity, which the game cannot pick up, is held all the same.\n"
           "\n"
           "Exit status: 0 solved, 1 no solution, 2 a level that cannot be read or searched\n"
           "or a usage mistake, 3 a limit reached first (a failed allocation included).\n";
}

int runSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    searchOptions options;
    // Starts at the default and is replaced by --max-memory. It reaches the search only through
    // memoryCeiling further down, so a large request is not necessarily what the search gets.
    std::size_t memory = defaultMemoryCeiling();
    std::string dir;
    bool quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Guards each look at args[i + 1]. An option without a usable value, such as `--max-states
        // 0`, matches none of the branches before the last and is reported there by its own name.
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            out << solveHelp();
            return 0;
        } else if (a == "--classic") {
            options.classic = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--metric" && hasValue &&
                   (args[i + 1] == "steps" || args[i + 1] == "drags")) {
            // The ++i consumes the value, which the condition has already limited to the two
            // words.
            options.metric = args[++i] == "steps" ? stepMetric::steps : stepMetric::drags;
        } else if (a == "--max-states" && hasValue && parseCount(args[i + 1], options.maxStates)) {
            ++i;
        } else if (a == "--max-memory" && hasValue && parseMemorySize(args[i + 1], memory)) {
            ++i;
        } else if (a.rfind("-", 0) != 0 && dir.empty()) {
            // One level a run: a second plain word finds `dir` filled and counts as a mistake.
            dir = a;
        } else {
            err << "solve: unexpected argument " << a << "\n"
                << usage(solveHelp()) << "solve --help tells more\n";
            return 2;
        }
    }
    if (dir.empty()) {
        err << usage(solveHelp()) << "solve --help tells more\n";
        return 2;
    }
    niveau lvl;
    if (!readLevel(dir, lvl, err))
        return 2;
    cellBoard board;
    std::string problem;
    // The order matters. When readCells fails, `problem` holds its reason and || skips
    // searchProblem, whose answer would overwrite it. When it succeeds, `problem` takes the answer
    // of searchProblem, and an empty text lets the search go on.
    if (!readCells(lvl, board, problem) || !(problem = searchProblem(board)).empty()) {
        err << dir << ": cannot search: " << problem << "\n";
        return 2;
    }
    // Only a note on `err`: the search still runs with the board's edge as a wall, and the exit
    // status does not change. Blocks are numbered from 1 here, though the index starts at 0.
    for (std::size_t i = 0; i < board.pieces.size(); ++i)
        if (board.pieces[i].movable && canLeaveBoard(board, board.pieces[i]))
            err << dir << ": note: block " << i + 1
                << " can leave the board; the search keeps it on\n";

    // More than the process may map would end in a failed allocation, which stops the search
    // at its limit all the same.
    options.maxMemory = memoryCeiling(memory);
    progressLine progress(err, showsProgress(err, quiet));
    searchResult reached; // as far as the search had got when it began its last depth
    // Records depth and positions before it turns to the progress line, because these figures are
    // needed even when no line is shown: they are all that is left to report if an allocation
    // fails. `reached` and `progress` are held by reference and so are declared ahead of the
    // search.
    options.onDepth = [&](int depth, std::size_t positions) {
        reached.depth = depth;
        reached.positions = positions;
        progress.update([&] {
            return "depth " + std::to_string(depth) + ", " + std::to_string(positions) +
                   " positions";
        });
    };
    searchResult result;
    try {
        // If search throws, this assignment never takes place and `result` stays as it was
        // created, which is why the handler fills it from `reached`. Exceptions other than
        // bad_alloc leave the function, and the destructor of `progress` erases the line on the
        // way.
        result = search(board, options);
    } catch (const std::bad_alloc&) {
        // An allocation the search does not stop at itself, outside its growing tables.
        result = reached;
        // Set after the copy, since the callback fills in only depth and positions and
        // `reached.end` tells nothing. The switch below then reports this case like a limit the
        // search stopped at itself, with status 3.
        result.end = searchEnd::memoryLimit;
    }
    progress.clear();

    const char* rules = options.classic ? " (classic rules: no pushing)" : "";
    // Every ending but `solved` prints its line and returns here, so the code after the switch can
    // count on a solution.
    switch (result.end) {
    case searchEnd::unsolvable:
        out << dir << ": no solution" << rules << ": all " << result.positions
            << " reachable positions explored\n";
        return 1;
    // Breadth-first order lets even a stopped search state a bound: with a depth of 12 the line
    // says there is no solution of 12 steps or fewer, in the unit of the chosen metric.
    case searchEnd::stateLimit:
        out << dir << ": search stopped at the limit of " << result.positions
            << " positions (--max-states): no solution of "
            << counted(result.depth, options.metric == stepMetric::steps ? "step" : "drag")
            << " or fewer\n";
        return 3;
    case searchEnd::memoryLimit:
        out << dir << ": search stopped at the memory limit of " << memoryText(options.maxMemory)
            << " (--max-memory) after " << counted(result.positions, "position")
            << ": no solution of "
            << counted(result.depth, options.metric == stepMetric::steps ? "step" : "drag")
            << " or fewer\n";
        return 3;
    case searchEnd::solved:
        break;
    }
    const bool steps = options.metric == stepMetric::steps;
    // Gives the count in the other metric. The solution is a list of drags, so its size is the
    // number of drags and the sum of their steps the number of steps. Only result.length is a
    // minimum; the other figure belongs to this one solution, for example "solved in 14 steps;
    // this solution takes 5 drags", and another of 14 steps may need fewer drags.
    std::size_t stepTotal = 0;
    for (const drag& d : result.solution)
        stepTotal += d.steps.size();
    out << dir << ": solved in " << counted(result.length, steps ? "step" : "drag") << rules;
    if (result.length > 0)
        out << "; this solution takes "
            << (steps ? counted(result.solution.size(), "drag") : counted(stepTotal, "step"));
    out << "\npositions explored: " << result.positions << "\n";
    // A length of 0 has no moves to list, and the second figure was left out above for the same
    // reason. It still counts as solved, with status 0.
    if (result.length == 0) {
        out << "already solved: the first release wins\n";
        return 0;
    }
    out << "moves (a block is named by its first square's cell, column and row from 0):\n";
    int n = 0;
    for (const drag& d : result.solution) {
        // d.piece is an index into board.pieces, so `board` must be the one that was searched,
        // with its pieces in the same order. The name depends only on size, direction and
        // solidity, which a slide does not change; where the block stands at this point of the
        // solution comes from d.from.
        out << "  " << ++n << ". " << blockName(board.pieces[d.piece]) << " at " << cellText(d.from)
            << ": " << pathText(d.steps);
        if (d.pushed > 0)
            out << " (pushes " << counted(d.pushed, "block") << ")";
        out << "\n";
    }
    return 0;
}
