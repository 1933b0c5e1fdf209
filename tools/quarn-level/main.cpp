// quarn-level: the level designer's tool, one command per source file.
#include "commands.hpp"
#include "toolCommands.hpp"

#include <cstring>
#include <exception>
#include <iostream>

namespace {

// Picks the command named by the first argument and runs it with the arguments after it. Each
// command is one row of a table, and both the dispatch in main and the usage text read that table,
// so a new row is enough for both. The small wrappers bind the standard streams to the commands
// that take streams as parameters, giving them the signature the table needs. What a command
// returns becomes the exit status of the process.
struct command {
    const char* name;
    const char* usage;
    int (*run)(const arguments&);
};

int checkCommand(const arguments& args) {
    return runCheck(args, std::cout, std::cerr);
}

int solveCommand(const arguments& args) {
    return runSolve(args, std::cout, std::cerr);
}

int generateCommand(const arguments& args) {
    return runGenerate(args, std::cout, std::cerr);
}

const command commands[] = {
    {"check", "check DIR...        report what keeps levels and packs from playing as meant",
     checkCommand},
    {"solve", "solve DIR [...]     shortest solution of a level (solve --help)", solveCommand},
    {"generate", "generate TEMPLATE   hardest positions of a template's blocks (generate --help)",
     generateCommand},
    {"render", "render DIR...       draw the pictures of each level directory", renderCommand},
    {"cover", "cover PACKDIR...    draw each pack's cover from its first level", coverCommand},
    {"make",
     "make SOURCE OUTDIR  write a level's level.xml and pictures from its source\n"
     "                    (--cover PACKDIR: and the cover of the pack it opens)",
     makeCommand},
};

// Hands back the status it was given, so that main can print and return in one statement: 0 on
// std::cout when help was asked for, 2 on std::cerr after a mistake.
int usage(std::ostream& out, int status) {
    out << "usage: quarn-level COMMAND ARGS...\n";
    for (const command& c : commands) {
        out << "  " << c.usage << "\n";
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come first: without an argument argv[1] is no string that strcmp could read.
    if (argc < 2) {
        return usage(std::cerr, 2);
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        return usage(std::cout, 0);
    }
    for (const command& c : commands) {
        if (std::strcmp(argv[1], c.name) == 0) {
            // The commands turn what they can foresee into findings and messages; anything else
            // (memory, say) ends the tool with one line, never with an abort.
            try {
                // Skips the program's and the command's names. With nothing after them both
                // pointers are equal and the command gets an empty list.
                return c.run(arguments(argv + 2, argv + argc));
            } catch (const std::exception& e) {
                std::cerr << "quarn-level " << c.name << ": " << e.what() << "\n";
                return 2;
            }
        }
    }
    std::cerr << "quarn-level: unknown command " << argv[1] << "\n";
    return usage(std::cerr, 2);
}
