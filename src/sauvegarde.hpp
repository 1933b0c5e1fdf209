// The record of solved levels, kept in "sav/terminatedLevel.sav" one level path per line.
#pragma once

#include <cstddef>
#include <list>
#include <string>

namespace sauvegarde {

extern std::list<std::string> levelList;
// A record larger than this many bytes is not read: it is no list of levels.
constexpr std::size_t maxFileBytes = std::size_t(64) << 20;

// Seconds a win waits for another copy of the game to let the record's lock go; past them the
// win is recorded without it.
constexpr float lockPatience = 1.f;

// Reloads the list from the file; throws "fichier de sauvegarde inexistant" when it cannot read
// it whole as a regular file.
void init();
bool isTerminated(std::string path);
// Records a newly solved level and rewrites the file; throws the same message on failure, and
// when the file is there but cannot be read whole, which it then leaves as it is. A failed
// write leaves the old file whole. Where no new file can be made beside it, the file is
// rewritten in place. The file is read again just before, so that what another copy of the game
// recorded since `init` stays; copies take turns through a lock.
//
// It never waits: while another copy holds the lock (maybe stopped with Ctrl-Z, for good), it
// returns false having changed nothing, to be called again. `waited` is the time since the first
// call for this win; from `lockPatience` on, or with `hurry`, the win is recorded without the
// lock. True once the win is recorded. Without a lock file that can be made it goes on at once.
bool tryTerminate(std::string path, float waited, bool hurry);
// The same, trying again every millisecond: it returns within about `lockPatience`.
void terminate(std::string path);

} // namespace sauvegarde
