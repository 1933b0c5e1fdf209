// The record of solved levels, kept in "sav/terminatedLevel.sav" one level path per line.
#pragma once

#include <list>
#include <string>

namespace sauvegarde {

extern std::list<std::string> levelList;

// Reloads the list from the file; throws "fichier de sauvegarde inexistant" when it cannot.
void init();
bool isTerminated(std::string path);
// Records a newly solved level and rewrites the file; throws the same message on failure.
void terminate(std::string path);

} // namespace sauvegarde
