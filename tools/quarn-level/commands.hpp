// The commands of quarn-level: each takes the arguments after its name and returns the exit
// status, reporting its own problems on standard error.
#pragma once

#include <string>
#include <vector>

using arguments = std::vector<std::string>;

int renderCommand(const arguments& args);
int coverCommand(const arguments& args);
