// The drawing commands of quarn-level (check and solve come from the analysis module): each
// takes the arguments after its name and returns the exit status, reporting its own problems
// on standard error.
#pragma once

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
