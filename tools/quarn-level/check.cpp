// quarn-level check: what keeps levels and packs from playing as meant, one line a finding.
#include "cellBoard.hpp"
#include "commands.hpp"
#include "explorer.hpp"
#include "levelCheck.hpp"
#include "niveau.hpp"
#include "toolCommands.hpp"

#include <algorithm>
#include <exception>
#include <iostream>

// Turns the findings of checkDirectory into output lines, two totals and an exit status. The help
// text is put together at run time because the limits it quotes are constants shared with other
// code, so it follows them when they change. runCheck settles the command line first and then
// takes the directories in the order given, so an exception from one of them costs only that
// directory its findings. Findings and totals go to `out`, usage mistakes and directories that
// failed to `err`.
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
           "  - a board the loader refuses: cells or cell counts below 1, a board over " +
           std::to_string(maxBoardSide) +
           "\n"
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
           "    casex*sizex by casey*sizey pixels; the game reads PNG and JPEG pictures\n"
           "    only, regular files of at most " +
           std::to_string(maxBoardSide) +
           " pixels either way\n"
           "  - a pack with more than " +
           std::to_string(browserReachableRows) +
           " levels (the browser cannot show the rest); an entry the\n"
           "    catalogue takes for a level or a pack that is not a directory; a level\n"
           "    folder without pack; a pack or level whose name holds a line break (the\n"
           "    catalogue skips it: the progress file could not record its wins)\n"
           "Warnings:\n"
           "  - elements, attributes and words the game ignores\n"
           "  - a square not on a cell boundary (it snaps at the first release; solve refuses\n"
           "    the level); a board of more than " +
           std::to_string(mostCells) +
           " cells, too many to test for blocks\n"
           "    that can leave\n"
           "  - no background or no foreground element\n"
           "  - snapshot.png missing, unreadable (PNG or JPEG only) or larger than " +
           std::to_string(snapshotWidth) + "x" + std::to_string(snapshotHeight) +
           "\n"
           "  - cover.png missing, unreadable (PNG or JPEG only) or not " +
           std::to_string(coverSize) + "x" + std::to_string(coverSize) +
           "\n"
           "  - a directory whose name holds a dot (the catalogue skips it); a pack without\n"
           "    level; a pack with more than " +
           std::to_string(browserWholeRows) +
           " levels (the window cuts the next row)\n"
           "\n"
           "Exit status: 0 without error, 1 with an error, 2 on a usage mistake or a\n"
           "directory that cannot be checked.\n";
}

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Help is given only when asked for alone: `check --help DIR` falls through to the next test,
    // which takes the dash for a mistake and returns 2.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << checkHelp();
        return 0;
    }
    // rfind with position 0 can match only at the start, so "my-pack" passes and "-x" does not.
    // One such argument refuses the whole call before a directory is read; a directory whose name
    // starts with a dash has to be given as "./-name".
    if (args.empty() || std::any_of(args.begin(), args.end(),
                                    [](const std::string& a) { return a.rfind("-", 0) == 0; })) {
        err << usage(checkHelp()) << "check --help tells more\n";
        return 2;
    }
    std::size_t errors = 0;
    std::size_t warnings = 0;
    bool unchecked = false;
    for (const std::string& dir : args) {
        // Filled only when checkDirectory returns: if it throws, what it had gathered for this
        // directory is lost and nothing of it is printed or counted.
        std::vector<finding> found;
        try {
            found = checkDirectory(dir);
        } catch (const std::exception& e) {
            // What the check cannot tell of as a finding: memory, say, or a file system gone.
            err << dir << ": cannot be checked: " << e.what() << "\n";
            // Remembered for the exit status rather than counted as an error, since the totals
            // speak of findings only.
            unchecked = true;
            continue;
        }
        for (const finding& f : found) {
            out << describe(f) << "\n";
            // The conditional yields one of the two counters itself, not a copy, so the increment
            // lands in it. A level other than error counts as a warning.
            ++(f.level == severity::error ? errors : warnings);
        }
    }
    out << counted(errors, "error") << ", " << counted(warnings, "warning") << "\n";
    // A directory that failed outweighs the findings: three errors and one unchecked directory
    // give 2, not 1. Warnings alone leave 0.
    return unchecked ? 2 : errors > 0 ? 1 : 0;
}
