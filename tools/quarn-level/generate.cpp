// The level tool's generate command: the hardest positions of a template's blocks, written as
// level sources, with a table and a summary of what the search found.
#include "commands.hpp"

#include "generator.hpp"
#include "levelSource.hpp"
#include "memoryBudget.hpp"
#include "progressLine.hpp"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace {

// Carries the generate command from its argument list to the files it writes. runGenerate parses
// the options, reads the template, lets generateProblem refuse its board, and only then starts the
// search, whose progress comes back through a callback. The endings without a full result return
// before a file is opened. Otherwise each position found is written as a copy of the template with
// another board, and reported once its file is complete. A mistake in the arguments shows just the
// first line of the help, which is what this function cuts out.
std::string usageLine(const std::string& help) {
    return help.substr(0, help.find('\n') + 1);
}

// Digits only, because stoul by itself would skip leading spaces and accept a sign. At most nine
// of them, so the largest value is 999999999, which fits even a 32-bit unsigned long and keeps
// stoul from throwing. "0" is refused after `value` has been set to 0, so a caller must not use
// `value` when the result is false.
bool parsePositive(const std::string& text, std::size_t& value) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoul(text);
    return value > 0;
}

// The template's name without its directory and extension: the stem of the files written.
std::string stemOf(const std::string& path) {
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.rfind(".level");
    // The 6 is the length of ".level", which is cut only at the very end: "packs/gate.level" gives
    // "gate", while "gate.level.txt" keeps its full name.
    if (dot != std::string::npos && dot + 6 == name.size())
        name.erase(dot);
    return name;
}

} // namespace

// Kept so that the text up to the first line break can stand alone, since usageLine prints that
// much after a mistake.
std::string generateHelp() {
    return "usage: generate TEMPLATE [--metric steps|drags] [--classic] [--count N]\n"
           "                [--max-memory M] [--jobs N] [--out DIR] [--table] [--quiet]\n"
           "\n"
           "Reads TEMPLATE, a level source whose board fixes the walls, the targets and the\n"
           "blocks, and places those blocks every way they fit: on whole cells, none over a\n"
           "block it collides with, a block with targets only where it alone could reach\n"
           "them (so a car that drives across stays on the row of its target). Blocks alike\n"
           "in shape, direction, solidity and targets are not told apart. Moves group the\n"
           "placements into parts; a search backwards from every solved placement of a part\n"
           "gives each placement its fewest steps and drags to a solved one, under the\n"
           "game's rules (see solve --help). A push that no single move undoes (a block\n"
           "pushing two blocks side by side pulls neither back) is searched backwards as\n"
           "the pushes that lead to a position, not as the moves from it.\n"
           "\n"
           "Writes the N hardest positions to DIR/NAME-K.level (NAME the template's, K from\n"
           "1), one of each set that differs only by blocks alike or by a mirror image or\n"
           "turn of the template, each with its figures in a comment, in the template's\n"
           "looks; under the game's rules, one as hard as the hardest says so in its\n"
           "\"hardest\" key. Prints the counts, a line a position, with --table a table of\n"
           "them, then the summary.\n"
           "  --metric steps|drags   what makes a position harder (default steps)\n"
           "  --classic              no pushing: a block moves only into free cells\n"
           "  --count N              positions to write (default 10)\n"
           "  --max-memory M         give up when the tables would take more than M bytes\n"
           "                         (K, M, G: times 1024 each; default a quarter of the\n"
           "                         memory, never above the address-space limit)\n"
           "  --jobs N               threads to search with (default one a core); what is\n"
           "                         written is the same whatever their number\n"
           "  --out DIR              where to write them (default the current directory)\n"
           "  --table                print the table of the positions written\n"
           "  --quiet                no progress line on a terminal's standard error\n"
           "\n"
           "The placements are counted before they are listed: once their table alone\n"
           "would take more than the memory limit, generate stops there, saying how many\n"
           "the limit holds and how many the blocks' choices allow at most.\n"
           "\n"
           "Exit status: 0 written, 1 no placement can be solved, 2 a template that cannot\n"
           "be read or generated from, a position no level source can hold (blocks that\n"
           "pass through each other on one cell) or a usage mistake, 3 the memory limit\n"
           "reached first.\n";
}

int runGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    generateOptions options;
    std::string templ;
    std::string dir = ".";
    bool table = false;
    bool quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before each look at args[i + 1], so an option in last place cannot read past the
        // end. An option whose value is absent or refused matches no branch of its own and reaches
        // the last one, which names the option, not the value.
        const bool hasValue = i + 1 < args.size();
        // Takes effect where it stands: the arguments before it have been parsed already, and a
        // mistake among them returns 2 before the help is reached.
        if (a == "--help" || a == "-h") {
            out << generateHelp();
            return 0;
        } else if (a == "--classic") {
            options.classic = true;
        } else if (a == "--table") {
            table = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--metric" && hasValue &&
                   (args[i + 1] == "steps" || args[i + 1] == "drags")) {
            // The ++i steps onto the value and the loop's own increment steps past it. The
            // condition has admitted only the two words, so what is not "steps" is "drags" here.
            options.metric = args[++i] == "steps" ? stepMetric::steps : stepMetric::drags;
        } else if (a == "--count" && hasValue && parsePositive(args[i + 1], options.count)) {
            // The value is already stored, since parsePositive wrote it while the condition was
            // tested; only the index is left to move.
            ++i;
        } else if (a == "--max-memory" && hasValue &&
                   parseMemorySize(args[i + 1], options.maxMemory)) {
            ++i;
        } else if (a == "--jobs" && hasValue && parsePositive(args[i + 1], options.jobs)) {
            ++i;
        } else if (a == "--out" && hasValue) {
            // Takes the next argument whatever it is, even one that starts with a dash.
            dir = args[++i];
        } else if (a.rfind("-", 0) != 0 && templ.empty()) {
            // Only the first plain word is the template; a second one finds `templ` filled and is
            // reported as unexpected.
            templ = a;
        } else {
            err << "generate: unexpected argument " << a << "\n"
                << usageLine(generateHelp()) << "generate --help tells more\n";
            return 2;
        }
    }
    if (templ.empty()) {
        err << usageLine(generateHelp()) << "generate --help tells more\n";
        return 2;
    }
    levelSource source;
    try {
        source = readLevelSource(templ);
    } catch (const std::runtime_error& e) {
        err << e.what() << "\n";
        return 2;
    }
    // An empty text means the board can be generated from. Asked before the search so that a
    // refusal costs no search time.
    const std::string problem = generateProblem(source.board);
    if (!problem.empty()) {
        err << templ << ": cannot generate: " << problem << "\n";
        return 2;
    }

    progressLine progress(err, showsProgress(err, quiet));
    // Holds references to `progress` and to the argument `p`, so `progress` has to outlive the
    // call of generate. The inner lambda builds its text only when the line is due to be
    // rewritten, which keeps frequent reports cheap.
    options.onProgress = [&](const generateProgress& p) {
        progress.update([&] {
            if (p.stage == generateProgress::counting)
                return "counting the placements: " + std::to_string(p.sofar);
            if (p.stage == generateProgress::listing)
                return "listing the placements: " + std::to_string(p.sofar) + " of " +
                       std::to_string(p.placements);
            return std::to_string(p.placements) + " placements listed, " + std::to_string(p.parts) +
                   " parts searched, holding " + std::to_string(p.done) + " positions";
        });
    };
    const generateResult result = generate(source.board, options);
    // Must come before the first result: `out` and `err` may share one terminal, and the text
    // would otherwise land on the unfinished progress line.
    progress.clear();

    const char* rules = options.classic ? "the classic rules (no pushing)" : "the game's rules";
    const std::string unit = options.metric == stepMetric::steps ? "steps" : "drags";
    // Shared by the two memory endings. It names the limit as memoryCeiling gives it, which need
    // not be the number typed after --max-memory.
    const std::string stopped = templ + ": generate stopped at the memory limit of " +
                                memoryText(memoryCeiling(options.maxMemory)) + " (--max-memory) ";
    if (result.end == generateEnd::tooMany) {
        std::ostringstream most;
        // Below 1e15 the bound is printed as a whole number. Above that it gets two significant
        // digits, such as 3.2e+17, which also avoids converting a value too large for long long.
        if (result.mostPlacements < 1e15)
            most << static_cast<long long>(result.mostPlacements);
        else
            most << std::setprecision(2) << result.mostPlacements;
        out << stopped << "before listing the placements: there are more than the "
            << result.placements << " it holds (the blocks' choices allow at most " << most.str()
            << ")\n";
        return 3;
    }
    if (result.end == generateEnd::memoryLimit) {
        out << stopped << "after " << result.done << " of " << result.placements << " placements ("
            << result.parts << " parts)\n";
        return 3;
    }
    // Reported on `err` with status 2, as a template that cannot be generated from, and not as a
    // limit the user could raise.
    if (result.end == generateEnd::tooDeep) {
        err << templ << ": cannot generate: a part needs more than 65534 moves\n";
        return 2;
    }
    out << templ << ": " << result.placements << " placements in " << result.parts << " parts, "
        << result.solvableParts << " with a solved placement, under " << rules << "\n";
    // Tested after the counts are printed, so the user sees how many placements were searched even
    // when none can be solved.
    if (result.hardest.empty()) {
        out << "no placement can be solved\n";
        return 1;
    }
    out << "hardest in steps: " << result.hardestSteps << ", in drags: " << result.hardestDrags
        << "\n";
    const std::string stem = stemOf(templ);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < result.hardest.size(); ++k) {
        const generatedPosition& p = result.hardest[k];
        // A fresh copy of the template each round, so the board and the "hardest" key of one
        // position never carry over to the next, while the rest of the template does.
        levelSource position = source;
        position.board = p.board;
        // The claim a level may make: the hardest there is, and under the rules the game plays.
        const int figure = options.metric == stepMetric::steps ? p.figures.steps : p.figures.drags;
        const int hardest =
            options.metric == stepMetric::steps ? result.hardestSteps : result.hardestDrags;
        // With a hardest figure of 40 steps, a position of 40 gets "40 steps" and one of 38 an
        // empty key. The assignment is made in either case, so a claim in the template itself is
        // not copied into positions that do not earn it.
        position.hardest =
            !options.classic && figure == hardest ? std::to_string(figure) + " " + unit : "";
        // Numbered from 1 in the order of result.hardest: with --out out, the third position of
        // gate.level goes to out/gate-3.level.
        const std::string name = stem + "-" + std::to_string(k + 1);
        const std::string path = dir + "/" + name + ".level";
        std::string text;
        try {
            // Built before the file is opened, so a position that cannot be held leaves no empty
            // or half-written file. The files of earlier positions stay.
            text = levelSourceText(position);
        } catch (const std::runtime_error& e) {
            err << path << ": a level source cannot hold the position: " << e.what() << "\n";
            return 2;
        }
        // Replaces a file of that name, but does not create the directory.
        std::ofstream file(path);
        file << "; " << name << ", from " << stem << ".level: " << p.figures.steps << " steps, "
             << p.figures.drags << " drags at the fewest under " << rules << ", in a part of "
             << p.figures.part << " placements\n"
             << text;
        // One test for both failures: a failed open leaves the stream in a failed state, and the
        // flush forces buffered text out so that a full disk shows here.
        if (!file.flush()) {
            err << path << ": cannot write the position\n";
            return 2;
        }
        // Added only after a successful write. A failure returns at once, so when the table is
        // printed `names` has one entry for each position, at the same index.
        names.push_back(name);
        out << "  " << path << ": " << p.figures.steps << " steps, " << p.figures.drags
            << " drags, part of " << p.figures.part << "\n";
    }
    if (table) {
        out << "\n| Position | Steps | Drags | Part |\n|---|---:|---:|---:|\n";
        for (std::size_t k = 0; k < result.hardest.size(); ++k)
            out << "| " << names[k] << " | " << result.hardest[k].figures.steps << " | "
                << result.hardest[k].figures.drags << " | " << result.hardest[k].figures.part
                << " |\n";
        out << "\n";
    }
    out << "hardest: "
        << (options.metric == stepMetric::steps ? result.hardestSteps : result.hardestDrags) << " "
        << unit << "\n";
    return 0;
}
