// The looks a level is drawn in: the table of themes, found by the name a level source gives.
#pragma once

#include "levelTheme.hpp"

#include <string>
#include <vector>

// Every theme; the first is the default look.
const std::vector<levelTheme>& themes();
// The theme of that name, the default for an empty name. Throws std::runtime_error naming the
// themes there are for any other name.
const levelTheme& themeNamed(const std::string& name);
