// Runs the check and solve commands by hand: quarn-analysis check|solve ARGS...
#include "commands.hpp"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "check")
        return runCheck(args, std::cout, std::cerr);
    if (command == "solve")
        return runSolve(args, std::cout, std::cerr);
    std::cerr << "usage: quarn-analysis check|solve ARGS... (--help after the command)\n";
    return 2;
}
