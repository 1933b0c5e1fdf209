// The level tool's check and solve commands: arguments, reading the level, printing.
#include "commands.hpp"

#include "cellBoard.hpp"
#include "globalDef.hpp"
#include "levelCheck.hpp"
#include "memoryBudget.hpp"
#include "niveau.hpp"
#include "search.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <unistd.h>

namespace {

// A block as a person finds it on the board, without its colour.
std::string blockName(const piece& p) {
    // The bounding box starts from the first square, so the piece must have at least one.
    int left = p.squares[0].x, right = left, top = p.squares[0].y, bottom = top;
    for (cell c : p.squares) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    // Both edges belong to the block, hence the 1: columns 2 to 3 make a width of 2.
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // Directions other than 1 and 2 add no words to the name.
    std::string name = p.direction == 1   ? "horizontal-only "
                       : p.direction == 2 ? "vertical-only "
                                          : "";
    // A block whose squares do not overlap fills its box exactly when their count equals the area.
    // Four squares in a 2 by 2 box read "2x2 block"; three in the same box leave a gap and read
    // "3-square block".
    if (static_cast<int>(p.squares.size()) == width * height)
        name += std::to_string(width) + "x" + std::to_string(height) + " block";
    else
        name += std::to_string(p.squares.size()) + "-square block";
    // Solidity 0 is left out of the name; among non-zero values, blocks of equal solidity pass
    // through each other, so the number helps tell blocks apart.
    if (p.solidity != 0)
        name += " of solidity " + std::to_string(p.solidity);
    return name;
}

// Joins runs of equal steps into one entry. Steps (1,0), (1,0), (0,1) give "right 2, down 1"; an
// empty path gives an empty text.
std::string pathText(const std::vector<cell>& steps) {
    std::string text;
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t j = i;
        // j starts at i, where the comparison holds, so each run has at least one step and the
        // outer loop always advances.
        while (j < steps.size() && steps[j] == steps[i])
            ++j;
        const cell s = steps[i];
        // The horizontal part is tested first, and "up" takes whatever remains, so the text is
        // right only for one-cell steps along one axis. y grows downwards.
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

// Just 1 is singular, so zero reads "0 errors". The plural is a plain s, which limits the words
// that can be passed.
std::string counted(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// Turns the loader's exceptions into a line on `err` and a false result, on which runSolve stops
// before using the level.
bool readLevel(const std::string& dir, niveau& lvl, std::ostream& err) {
    // The guard needs a name: an unnamed temporary would be destroyed before load runs.
    const quietSfmlErrors quiet;
    try {
        lvl.load(dir);
        return true;
    } catch (const std::string& message) {
        // Strings and character pointers need separate handlers, since a catch clause does not
        // convert one into the other. Exceptions of other types pass through to the caller.
        err << dir << "/level.xml: the game rejects the file: " << message << "\n";
    } catch (const char* message) {
        err << dir << "/level.xml: the game rejects the file: " << message << "\n";
    }
    return false;
}

// Accepts plain decimal digits, so signs, spaces and suffixes are refused. A text of zeros also
// returns false, though `value` has then been set to 0; runSolve gives up in that case and never
// uses it.
bool parseCount(const std::string& text, std::size_t& value) {
    // Eighteen digits stay below 2^63, so stoull cannot overflow and throw, and the digit test
    // ensures it has something to convert.
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoull(text);
    return value > 0;
}

// The first line of a help text, for a usage mistake.
std::string usage(const std::string& help) {
    // Keeps the line break. Without one in the text, npos + 1 wraps to 0 and the result is empty.
    return help.substr(0, help.find('\n') + 1);
}

} // namespace

// The usage line must stay first and on one line, because usage() cuts the text at its first line
// break.
std::string checkHelp() {
    return "usage: check DIR...\n"
           "\n"
           "Reads each level directory as the game reads it and prints one line per finding:\n"
           "  FILE: element N (PART): error|warning: MESSAGE\n"
           "where N counts the elements of level.xml in document order from 1. A directory\n"
           "holding level.xml is a level; one named \"level\", or whose subdirectories are\n"
           "packs, is the level folder (every pack in it is checked); any other is a pack\n"
           "(every level the catalogue lists in it is checked).\n"
           "\n"
           "Errors:\n"
           "  - a level.xml the game rejects, with the reader's or the loader's message\n"
           "  - a board the loader refuses: cells or cell counts below 1, a board over 8192\n"
           "    pixels either way, a number too large to convert\n"
           "  - a plateau after a block (the squares before it keep the older cell size)\n"
           "  - a square off the board; two squares of one block overlapping; a target cell\n"
           "    off the board\n"
           "  - two blocks that overlap at the start and collide (fixed with fixed excepted)\n"
           "  - a movable block that can leave the board: alone with the fixed blocks that\n"
           "    collide with it, one-cell steps in its own directions bring one of its squares\n"
           "    off the board (other movable blocks are left out: a block pushed off the\n"
           "    board could have gone off alone)\n"
           "  - no movable block; a level solved before any move (tested after the snap of\n"
           "    the first release, as the game tests it)\n"
           "  - a background or foreground picture that is missing, unreadable or not\n"
           "    casex*sizex by casey*sizey pixels\n"
           "  - a pack with more than 8 levels (the browser shows 8 rows); an entry the\n"
           "    catalogue takes for a level or a pack that is not a directory; a level\n"
           "    folder without pack\n"
           "Warnings:\n"
           "  - elements, attributes and words the game ignores\n"
           "  - a square not on a cell boundary (it snaps at the first release; solve refuses\n"
           "    the level); a board of more than 1048576 cells, too many to test for blocks\n"
           "    that can leave\n"
           "  - no background or no foreground element\n"
           "  - snapshot.png missing, unreadable or larger than 300x220\n"
           "  - cover.png missing, unreadable or not 200x200\n"
           "  - a directory whose name holds a dot (the catalogue skips it); a pack without\n"
           "    level\n"
           "\n"
           "Exit status: 0 without error, 1 with an error, 2 on a usage mistake.\n";
}

// As with the check help, the first line is printed alone after a usage mistake. The defaults
// named here are set elsewhere, the number of positions in searchOptions, so a change there needs
// one here.
std::string solveHelp() {
    return "usage: solve DIR [--metric steps|drags] [--classic] [--max-states N] [--max-memory M]\n"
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
           "  --max-memory M   give up when the search's tables would take more than M bytes\n"
           "                   (K, M, G: times 1024 each; default a quarter of the memory,\n"
           "                   never above the process's address-space limit)\n"
           "\n"
           "Prints the minimum, the positions reached (blocks alike in shape, direction,\n"
           "solidity and targets are not told apart) and the moves, each naming the block by\n"
           "the cell (column, row, from 0) of its first square. Moves by part of a cell, which\n"
           "a drag can make before the snap, are not searched; a block hidden whole under\n"
           "later blocks of its solidity, which the game cannot pick up, is held all the same.\n"
           "\n"
           "Exit status: 0 solved, 1 no solution, 2 a level that cannot be read or searched\n"
           "or a usage mistake, 3 a limit reached first.\n";
}

// Goes through the directories in the order given, printing findings as each directory's check
// returns, and derives the status from the totals.
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << checkHelp();
        return 0;
    }
    // A leading dash in any argument makes the whole call a usage mistake before a directory is
    // read.
    if (args.empty() || std::any_of(args.begin(), args.end(),
                                    [](const std::string& a) { return a.rfind("-", 0) == 0; })) {
        err << usage(checkHelp()) << "check --help tells more\n";
        return 2;
    }
    std::size_t errors = 0;
    std::size_t warnings = 0;
    for (const std::string& dir : args)
        for (const finding& f : checkDirectory(dir)) {
            out << describe(f) << "\n";
            // The conditional picks the counter itself, not a copy, so it can be incremented.
            ++(f.level == severity::error ? errors : warnings);
        }
    out << counted(errors, "error") << ", " << counted(warnings, "warning") << "\n";
    return errors > 0 ? 1 : 0;
}

// Works in stages that each may end the call: arguments, loading, conversion to cells, then the
// search. The solution is printed last, from the board as it stood at the start.
int runSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    searchOptions options;
    std::string dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Keeps the branches below from reading past the last argument; an option that lacks its
        // value drops through to the error branch.
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            out << solveHelp();
            return 0;
        } else if (a == "--classic") {
            options.classic = true;
        } else if (a == "--metric" && hasValue &&
                   (args[i + 1] == "steps" || args[i + 1] == "drags")) {
            // The increment both fetches the value and makes the loop skip it.
            options.metric = args[++i] == "steps" ? stepMetric::steps : stepMetric::drags;
        } else if (a == "--max-states" && hasValue && parseCount(args[i + 1], options.maxStates)) {
            ++i;
        } else if (a == "--max-memory" && hasValue &&
                   parseMemorySize(args[i + 1], options.maxMemory)) {
            ++i;
        } else if (a.rfind("-", 0) != 0 && dir.empty()) {
            // Takes the first argument without a leading dash; a second one finds `dir` filled and
            // is reported as unexpected.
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
    // The order matters: searchProblem needs the cells that readCells fills in, and
    // short-circuiting skips it when that fails. Either way `problem` then holds the reason
    // printed below.
    if (!readCells(lvl, board, problem) || !(problem = searchProblem(board)).empty()) {
        err << dir << ": cannot search: " << problem << "\n";
        return 2;
    }
    // A note and not a refusal, because the search treats the edge as a wall. Blocks are numbered
    // from 1 here.
    for (std::size_t i = 0; i < board.pieces.size(); ++i)
        if (board.pieces[i].movable && canLeaveBoard(board, board.pieces[i]))
            err << dir << ": note: block " << i + 1
                << " can leave the board; the search keeps it on\n";

    // A stream does not reveal where it leads, so its address is compared first. A string stream
    // or a redirected standard error thus gets no progress text or control codes.
    const bool terminal = &err == &std::cerr && isatty(STDERR_FILENO);
    const auto started = std::chrono::steady_clock::now();
    bool shown = false;
    // The callback refers to local variables, which is sound because they outlive the search that
    // calls it.
    if (terminal)
        options.onDepth = [&](int depth, std::size_t positions) {
            // Searches that finish within half a second show no progress, which avoids a flicker.
            if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(500))
                return;
            // The carriage return rewrites the same line. Depth and positions grow, so a newer
            // text covers the older one whole; with no line break, the flush is what makes it
            // appear.
            err << "\rdepth " << depth << ", " << positions << " positions" << std::flush;
            shown = true;
        };
    const searchResult result = search(board, options);
    // Clears the progress line before results are printed, and only if one was drawn, so no escape
    // code is sent otherwise.
    if (shown)
        err << "\r\033[K" << std::flush;

    const char* rules = options.classic ? " (classic rules: no pushing)" : "";
    // Kept in the singular, since counted() adds the s.
    const std::string unit = options.metric == stepMetric::steps ? "step" : "drag";
    switch (result.end) {
    case searchEnd::unsolvable:
        out << dir << ": no solution" << rules << ": all " << result.positions
            << " reachable positions explored\n";
        return 1;
    // A limit proves something all the same: the levels finished before it held no solution, so
    // result.depth is a lower bound that the true minimum exceeds.
    case searchEnd::stateLimit:
        out << dir << ": search stopped at the limit of " << result.positions
            << " positions (--max-states): no solution of " << counted(result.depth, unit)
            << " or fewer\n";
        return 3;
    case searchEnd::memoryLimit:
        out << dir << ": search stopped at the memory limit of "
            << memoryText(memoryCeiling(options.maxMemory))
            << " (--max-memory) after " << result.positions << " positions: no solution of "
            << counted(result.depth, unit) << " or fewer\n";
        return 3;
    case searchEnd::solved:
        break;
    }
    const bool steps = options.metric == stepMetric::steps;
    // Under the steps metric the solution's length is in steps and the number of holds is the
    // extra figure; under drags it is the reverse. Three drags of 2, 1 and 4 steps read "solved in
    // 7 steps; this solution takes 3 drags" or "solved in 3 drags; this solution takes 7 steps".
    // The second figure belongs to this solution and is not claimed to be a minimum.
    std::size_t stepTotal = 0;
    for (const drag& d : result.solution)
        stepTotal += d.steps.size();
    out << dir << ": solved in " << counted(result.length, steps ? "step" : "drag") << rules;
    if (result.length > 0)
        out << "; this solution takes "
            << (steps ? counted(result.solution.size(), "drag") : counted(stepTotal, "step"));
    out << "\npositions explored: " << result.positions << "\n";
    // A length of 0 means an empty move list, so the heading below would stand over nothing.
    if (result.length == 0) {
        out << "already solved: the first release wins\n";
        return 0;
    }
    out << "moves (a block is named by its first square's cell, column and row from 0):\n";
    int n = 0;
    for (const drag& d : result.solution) {
        // The piece supplies its shape and the drag its own starting cell. The board is not
        // updated between moves, so a position taken from it would be wrong once the block had
        // moved.
        out << "  " << ++n << ". " << blockName(board.pieces[d.piece]) << " at " << cellText(d.from)
            << ": " << pathText(d.steps);
        if (d.pushed > 0)
            out << " (pushes " << counted(d.pushed, "block") << ")";
        out << "\n";
    }
    return 0;
}
