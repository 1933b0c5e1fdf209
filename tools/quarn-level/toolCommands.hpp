// The commands of quarn-level that take only their arguments (check and solve, which the tests
// give streams, are in commands.hpp), and what the commands share. Each takes the arguments
// after its name and returns the exit status, reporting its own problems on standard error.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using arguments = std::vector<std::string>;

int renderCommand(const arguments& args);
int coverCommand(const arguments& args);
int makeCommand(const arguments& args);

// Runs `work` on each argument, a directory. A failure (std::exception) is reported as
// "DIR: message" and the remaining directories still run. Returns 2 (after `usage`) without
// arguments, 1 after any failure, else 0.
int forEachDirectory(const arguments& args, const char* usage,
                     const std::function<void(const std::string&)>& work);

// "1 step", "2 steps".
std::string counted(std::size_t n, const std::string& thing);
// The first line of a help text, for a usage mistake.
std::string usage(const std::string& help);
