// The level tool's check and solve commands, each given the arguments that follow its name and
// the streams to print on.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Exit status: 0 without error (warnings allowed), 1 with an error, 2 on a usage mistake or a
// directory that cannot be checked (a line on `err` says why).
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Exit status: 0 solved, 1 no solution, 2 a level that cannot be read or searched or a usage
// mistake, 3 the position or the memory limit reached first. The search's progress goes to `err`
// when it is the process's standard error and that is a terminal, unless --quiet.
int runSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string checkHelp();
std::string solveHelp();

// Exit status: 0 positions written, 1 no placement can be solved, 2 a template that cannot be
// read or generated from, a position no level source can hold or a usage mistake, 3 the memory
// limit reached first. Progress goes to `err` when it is the process's standard error and that
// is a terminal, unless --quiet.
int runGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string generateHelp();
