// The check and solve commands as the level tool runs them: output and exit status.
#include "commands.hpp"

#include "fileBytes.hpp"
#include "levelSource.hpp"
#include "progressLine.hpp"
#include "scratchDir.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

// Directory of the fixture levels, taken from a build-time macro. The tests append "/levels/..."
// or "/solve/..." to it and reuse the result in the expected texts, because the commands begin
// their messages with the path they were given.
const std::string fixtures = QUARN_TOOL_FIXTURES;

// What one command run leaves behind. Standard output and error output are held apart so that a
// test notices text sent to the wrong one. The helpers fill this by position, so the order of the
// members matters.
struct run {
    int status;
    std::string out;
    std::string err;
};

// Runs the command inside the test process, with string streams in place of the standard ones. The
// arguments start at the level directory: no program or command name comes before it.
run solve(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runSolve(args, out, err);
    return {status, out.str(), err.str()};
}

// Same arrangement as solve, but the arguments may name several level directories.
run check(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCheck(args, out, err);
    return {status, out.str(), err.str()};
}

// One level under three sets of options, which shows how the two measures differ. Pushing moves
// both blocks two cells in one go: 2 steps, 1 drag. Under the classic rules the block in the way
// has to go right 2 first and the other follows, so 2 + 2 makes 4 steps and 2 drags. The explored
// counts are compared too, so a change in how the search visits positions shows up here even when
// the answer stays right.
TEST(SolveCommand, PrintsTheMinimumAndMovesToFollow) {
    const std::string pushing = fixtures + "/solve/pushing";
    struct row {
        int line;
        std::vector<std::string> options;
        std::string out;
    } rows[] = {
        {__LINE__,
         {},
         ": solved in 2 steps; this solution takes 1 drag\n"
         "positions explored: 4\n"
         "moves (a block is named by its first square's cell, column and row from 0):\n"
         "  1. 1x1 block at (1, 1): right 2 (pushes 1 block)\n"},
        {__LINE__,
         {"--quiet", "--metric", "drags"},
         ": solved in 1 drag; this solution takes 2 steps\n"
         "positions explored: 3\n"
         "moves (a block is named by its first square's cell, column and row from 0):\n"
         "  1. 1x1 block at (1, 1): right 2 (pushes 1 block)\n"},
        {__LINE__,
         {"--classic"},
         ": solved in 4 steps (classic rules: no pushing); this solution takes 2 drags\n"
         "positions explored: 6\n"
         "moves (a block is named by its first square's cell, column and row from 0):\n"
         "  1. horizontal-only 1x1 block at (2, 1): right 2\n"
         "  2. 1x1 block at (1, 1): right 2\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::vector<std::string> args{pushing};
        args.insert(args.end(), r.options.begin(), r.options.end());
        const run result = solve(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, pushing + r.out);
        EXPECT_EQ(result.err, "");
    }
}

// The statuses seen here are 0 for solved, 1 for a search that ran out of positions, 2 for a level
// that cannot be read or searched, and 3 for a search cut short by a limit. Status 2 leaves
// standard output empty and puts the reason in the error output. A note there does not by itself
// mean failure: canLeave prints one and still ends with 0.
TEST(SolveCommand, EndsOtherwiseWithItsOwnStatus) {
    const std::string levels = fixtures + "/levels/";
    struct row {
        int line;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } rows[] = {
        {__LINE__,
         {fixtures + "/solve/stuck"},
         1,
         fixtures + "/solve/stuck: no solution: all 1 reachable positions explored\n",
         ""},
        {__LINE__,
         {fixtures + "/solve/pushing", "--max-states", "2"},
         3,
         fixtures + "/solve/pushing: search stopped at the limit of 2 positions (--max-states): "
                    "no solution of 0 steps or fewer\n",
         ""},
        {__LINE__,
         {fixtures + "/solve/pushing", "--max-memory", "1K"},
         3,
         fixtures + "/solve/pushing: search stopped at the memory limit of 1 KB (--max-memory) "
                    "after 1 position: no solution of 0 steps or fewer\n",
         ""},
        {__LINE__,
         {levels + "unreadable"},
         2,
         "",
         levels + "unreadable/level.xml: the game rejects the file: error end of file\n"},
        {__LINE__,
         {levels + "notOnCell"},
         2,
         "",
         levels + "notOnCell: cannot search: block 2, square 1 is not one whole cell (pixel 48, "
                  "32, 32x32)\n"},
        {__LINE__,
         {levels + "hugeBoard"},
         2,
         "",
         levels + "hugeBoard: cannot search: the board has too many cells to search\n"},
        {__LINE__,
         {levels + "noMovableBlock"},
         2,
         "",
         levels + "noMovableBlock: cannot search: no block can be moved\n"},
        {__LINE__,
         {levels + "canLeave"},
         0,
         levels + "canLeave: solved in 2 steps; this solution takes 1 drag\n"
                  "positions explored: 3\n"
                  "moves (a block is named by its first square's cell, column and row from 0):\n"
                  "  1. 1x1 block at (1, 1): right 2\n",
         levels + "canLeave: note: block 2 can leave the board; the search keeps it on\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const run result = solve(r.args);
        EXPECT_EQ(result.status, r.status);
        EXPECT_EQ(result.out, r.out);
        EXPECT_EQ(result.err, r.err);
    }
}

TEST(SolveCommand, StopsAtTheMemoryLimitSayingHowFarItGot) {
    const std::string tower = std::string(QUARN_SOURCE_DIR) + "/data/level/11 Hills/3 Tall tower";
    const run result = solve({tower, "--max-memory", "64K"});
    EXPECT_EQ(result.status, 3);
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means the output begins with this text. The number of positions that follows is left open,
    // as it depends on how much the search fits into the memory.
    EXPECT_EQ(result.out.rfind(tower + ": search stopped at the memory limit of 64 KB "
                                       "(--max-memory) after ",
                               0),
              0u);
    EXPECT_NE(result.out.find(" positions: no solution of "), std::string::npos);
    EXPECT_EQ(result.err, "");
}

// After the empty list, each row starts with a usable directory, so the refusal must come from
// what follows it. The huge size is a number in form, but 99999999999999G is about 10^23 bytes,
// more than a 64-bit count can hold (about 1.8 x 10^19). Status 2 is shared with unusable levels;
// the usage text is what shows that the arguments were refused.
TEST(SolveCommand, RefusesBadArguments) {
    const std::string good = fixtures + "/levels/good";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {good, "--metric", "moves"},
             {good, "--metric"},
             {good, "--max-states", "0"},
             {good, "--max-states", "-5"},
             {good, "--max-states", "12x"},
             {good, "--max-memory", "0"},
             {good, "--max-memory", "12X"},
             {good, "--max-memory"},
             {good, "--max-memory", "64MB"},
             {good, "--max-memory", "-1G"},
             {good, "--max-memory", "99999999999999G"},
             {good, good},
             {good, "--fast"},
         }) {
        // These rows carry no line number, so the argument list itself names the failing case.
        SCOPED_TRACE(::testing::PrintToString(args));
        const run result = solve(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("usage: solve DIR"), std::string::npos);
    }
}

run generate(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runGenerate(args, out, err);
    return {status, out.str(), err.str()};
}

// The second road: every position generate writes, made into a level, is solved by solve in
// the steps and drags that generate gave it.
TEST(GenerateCommand, EveryPositionWrittenIsSolvedAsFound) {
    const std::string templates = std::string(QUARN_SOURCE_DIR) + "/data/templates/";
    struct row {
        int line;
        std::string templ;
        std::vector<std::string> options;
    } rows[] = {
        {__LINE__, "classic-tray", {"--classic", "--count", "4"}},
        {__LINE__, "classic-tray", {"--metric", "drags", "--count", "2"}},
        {__LINE__, "lying-tray", {"--classic", "--count", "3"}},
        {__LINE__, "parking-four", {"--count", "3"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // A new directory for each template, so the files and the numbered level directories of
        // one row do not mix with those of another.
        scratchDir out;
        std::vector<std::string> args{templates + r.templ + ".level", "--out", out.path};
        args.insert(args.end(), r.options.begin(), r.options.end());
        const bool classic = args.end() != std::find(args.begin(), args.end(), "--classic");
        const run result = generate(args);
        ASSERT_EQ(result.status, 0) << result.err;
        std::istringstream lines(result.out);
        std::string line;
        int written = 0;
        int best = -1;
        while (std::getline(lines, line)) {
            // Lines for written positions are indented by two spaces and start with the output
            // directory; the rest of the report is passed over.
            if (line.rfind("  " + out.path + "/", 0) != 0)
                continue;
            // Cuts the path out between the indent and the first ": ". In "  /t/a.level: 9 steps,
            // 4 drags" the colon is at 12, so 12 - 2 = 10 characters are taken from index 2.
            const std::string path = line.substr(2, line.find(": ") - 2);
            int steps = 0, drags = 0;
            // Scanning starts just past the ": ". Both numbers must be read before going on, since
            // the checks below would otherwise compare against zeros. The word "steps," has to
            // match for the second number to be reached.
            ASSERT_EQ(std::sscanf(line.c_str() + line.find(": ") + 2, "%d steps, %d drags", &steps,
                                  &drags),
                      2);
            // The first position listed sets the figure to beat, so this relies on the hardest
            // being listed first; -1 means none has been seen yet. The measure is taken from the
            // first option, so a row using --metric must put it first.
            best = best < 0 ? (r.options[0] == "--metric" ? drags : steps) : best;
            const std::string dir = out.path + "/" + std::to_string(++written);
            std::filesystem::create_directory(dir);
            const levelSource source = readLevelSource(path);
            // solve takes a directory holding level.xml, hence a numbered one for each position.
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before solve opens it.
            std::ofstream(dir + "/level.xml") << levelXml(source);
            // Only a position as hard as the hardest, under the game's rules, claims it.
            const std::string metric = r.options[0] == "--metric" ? "drags" : "steps";
            const int figure = metric == "drags" ? drags : steps;
            // Positions that tie with the first one carry the claim as well. With a best of 9
            // steps, a 9-step position must say "9 steps" and an 8-step one must say nothing; with
            // --classic the text is empty for both.
            EXPECT_EQ(source.hardest,
                      !classic && figure == best ? std::to_string(best) + " " + metric : "");
            // Both figures are checked by a search of their own, whichever one generate ranked by.
            // The name metric here hides the outer one.
            for (const auto& [metric, count] :
                 {std::pair<std::string, int>{"steps", steps}, {"drags", drags}}) {
                std::vector<std::string> solveArgs{dir, "--metric", metric};
                if (classic)
                    solveArgs.push_back("--classic");
                const run solved = solve(solveArgs);
                EXPECT_EQ(solved.status, 0);
                // A count of 1 drops the final letter, giving "1 drag" for "drags". The words
                // before the count pin it down, so 2 is not found inside 12.
                EXPECT_NE(
                    solved.out.find(": solved in " + std::to_string(count) + " " +
                                    (count == 1 ? metric.substr(0, metric.size() - 1) : metric)),
                    std::string::npos)
                    << solved.out;
            }
        }
        // Without this the test would pass when no line was recognised and the loop checked
        // nothing.
        EXPECT_GE(written, 2);
        const std::string summary = "hardest: " + std::to_string(best) + " " +
                                    (r.options[0] == "--metric" ? "drags" : "steps") + "\n";
        EXPECT_EQ(result.out.substr(result.out.size() - summary.size()), summary);
    }
}

// Threads share out the parts as they come: what is written must not depend on how many.
TEST(GenerateCommand, WritesTheSameWhateverTheThreads) {
    const std::string templates = std::string(QUARN_SOURCE_DIR) + "/data/templates/";
    struct row {
        int line;
        std::string templ;
        std::vector<std::string> options;
    } rows[] = {
        {__LINE__, "classic-tray", {"--classic", "--count", "20", "--table"}},
        {__LINE__, "classic-tray", {"--metric", "drags", "--count", "5"}},
        {__LINE__, "parking-four", {"--count", "30", "--table"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::string firstOut;
        std::vector<std::string> firstFiles;
        for (const char* jobs : {"1", "3", "8"}) {
            SCOPED_TRACE(jobs);
            scratchDir out;
            std::vector<std::string> args{templates + r.templ + ".level", "--out", out.path,
                                          "--jobs", jobs};
            args.insert(args.end(), r.options.begin(), r.options.end());
            const run result = generate(args);
            ASSERT_EQ(result.status, 0) << result.err;
            std::string text = result.out;
            // The output directory appears in the report and may differ between runs, so it is
            // replaced by a fixed word before the texts are compared.
            for (std::size_t at; (at = text.find(out.path)) != std::string::npos;)
                text.replace(at, out.path.size(), "OUT");
            std::vector<std::string> files;
            // Files are numbered from 1 without gaps, so the first missing number ends the list.
            for (int k = 1;; ++k) {
                const std::string path =
                    out.path + "/" + r.templ + "-" + std::to_string(k) + ".level";
                if (!std::filesystem::exists(path))
                    break;
                files.push_back(fileBytes(path));
            }
            // The run with one job becomes the reference for the runs with 3 and 8. Requiring at
            // least five files also keeps firstFiles from staying empty, which is how later runs
            // know they are to compare.
            if (firstFiles.empty()) {
                ASSERT_GE(files.size(), 5u);
                firstOut = text;
                firstFiles = files;
                continue;
            }
            EXPECT_EQ(text, firstOut);
            EXPECT_EQ(files, firstFiles);
        }
    }
}

TEST(GenerateCommand, RefusesBadArgumentsAndStopsAtTheMemoryLimit) {
    const std::string tray = std::string(QUARN_SOURCE_DIR) + "/data/templates/classic-tray.level";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {tray, "--count", "0"},
                                               {tray, "--metric"},
                                               {tray, tray},
                                               {tray, "--fast"},
                                               {tray, "--jobs", "0"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(generate(args).status, 2);
    }
    const run stopped = generate({tray, "--max-memory", "64K"});
    EXPECT_EQ(stopped.status, 3);
    EXPECT_EQ(stopped.out.rfind(tray + ": generate stopped at the memory limit of 64 KB", 0), 0u);
    // Refused before anything is listed: the placements' tables alone would not fit.
    EXPECT_EQ(stopped.out, tray + ": generate stopped at the memory limit of 64 KB (--max-memory) "
                                  "before listing the placements: there are more than the 5041 "
                                  "it holds (the blocks' choices allow at most 1587222000)\n");
    scratchDir out;
    const run quiet = generate({tray, "--classic", "--count", "1", "--quiet", "--out", out.path});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// One line on a terminal, rewritten at most twice a second, none for a run shorter than half a
// second, erased at the end.
TEST(ProgressLine, RewritesAtMostTwiceASecondAndErasesAtTheEnd) {
    // Traced for 600, 700, 1000, 1100: 600 is past the first half second and is written; 700 and
    // 1000 come less than 500 ms after it and are dropped; 1100 is exactly 500 ms later and is
    // written. Seconds are cut, not rounded, so 2500 shows 2 s. A carriage return followed by the
    // escape sequence erases the line, and a run that wrote nothing erases nothing.
    struct row {
        int line;
        bool shown;
        std::vector<int> updates; // milliseconds from the start
        std::string err;
    } rows[] = {
        {__LINE__, true, {100, 400}, ""},
        {__LINE__, true, {600, 700, 1000, 1100}, "\rat 600, 0 s\033[K\rat 1100, 1 s\033[K\r\033[K"},
        {__LINE__, true, {2500}, "\rat 2500, 2 s\033[K\r\033[K"},
        {__LINE__, false, {600, 1100}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::ostringstream err;
        const progressLine::clock::time_point start;
        progressLine::clock::time_point now = start;
        {
            // The clock is a function reading now by reference, so the loop sets the time and no
            // real waiting is needed. The inner block ends the object's life before err is read,
            // because the final erasing is written when it is destroyed.
            progressLine progress(err, r.shown, [&] { return now; });
            for (int ms : r.updates) {
                now = start + std::chrono::milliseconds(ms);
                progress.update([&] { return "at " + std::to_string(ms); });
            }
        }
        EXPECT_EQ(err.str(), r.err);
    }
    // Never on a stream that is not the process's standard error, nor with --quiet.
    std::ostringstream elsewhere;
    // Neither answer depends on whether the tests run in a terminal: the first stream is not
    // standard error, and the second call asks for quiet.
    EXPECT_FALSE(showsProgress(elsewhere, false));
    EXPECT_FALSE(showsProgress(std::cerr, true));
}

// Warnings leave the status at 0, while one error makes it 1. The summary adds up the counts over
// the levels given, and uses the singular for a count of 1.
TEST(CheckCommand, ExitStatusFollowsTheErrors) {
    const std::string levels = fixtures + "/levels/";
    struct row {
        int line;
        std::vector<std::string> args;
        int status;
        std::string summary;
    } rows[] = {
        {__LINE__, {levels + "good"}, 0, "0 errors, 0 warnings\n"},
        {__LINE__, {levels + "good", levels + "noPictures"}, 0, "0 errors, 2 warnings\n"},
        {__LINE__, {levels + "noSnapshot", levels + "canLeave"}, 1, "1 error, 1 warning\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const run result = check(r.args);
        EXPECT_EQ(result.status, r.status);
        // Stops here if the output is shorter than the summary; the unsigned subtraction below
        // would wrap round and make substr throw.
        ASSERT_GE(result.out.size(), r.summary.size());
        EXPECT_EQ(result.out.substr(result.out.size() - r.summary.size()), r.summary);
    }
    // Having no directory, or an option that is not known, gives 2, which keeps misuse apart from
    // a level with errors.
    EXPECT_EQ(check({}).status, 2);
    EXPECT_EQ(check({"--strict", levels + "good"}).status, 2);
}

} // namespace
