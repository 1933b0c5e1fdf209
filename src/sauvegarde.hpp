// The record of solved levels, kept in "sav/terminatedLevel.sav" one level path per line.
#pragma once

#include <cstddef>
#include <list>
#include <string>

namespace sauvegarde {

extern std::list<std::string> levelList;
// A record larger than this many bytes is not read: it is no list of levels.
constexpr std::size_t maxFileBytes = std::size_t(64) << 20;

// Reloads the list from the file; throws "fichier de sauvegarde inexistant" when it cannot read
// it whole as a regular file.
void init();
bool isTerminated(std::string path);
// Records a newly solved level and rewrites the file; throws the same message on failure, and
// when the file is there but cannot be read whole, which it then leaves as it is. A failed
// write leaves the old file whole. Where no new file can be made beside it, the file is
// rewritten in place.
void terminate(std::string path);

} // namespace sauvegarde
