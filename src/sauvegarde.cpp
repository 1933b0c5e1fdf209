// The record of solved levels, kept in "sav/terminatedLevel.sav" one level path per line.
#include "sauvegarde.hpp"

#include "checkedFile.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unordered_set>

namespace sauvegarde {

std::list<std::string> levelList;

namespace {

const char* const saveFile = "sav/terminatedLevel.sav";
const char* const saveFailed = "fichier de sauvegarde inexistant";
const char* const lockFile = "sav/terminatedLevel.sav.lock";

// Held by one copy of the game at a time, from reading the record to replacing it. Only ever
// tried, never waited for. Made without following a link, so that no file is ever created
// elsewhere through one. A lock that cannot be made or taken (sav/ not writable, a link in its
// place) is gone without.
class recordLock {
public:
    recordLock()
        : file(::open(lockFile, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      0644)) {
        struct stat status;
        if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
            return;
        int locked;
        while ((locked = ::flock(file.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        heldElsewhere = locked != 0 && errno == EWOULDBLOCK;
    }

    // Held by another copy of the game.
    bool busy() const { return heldElsewhere; }

private:
    descriptor file; // closing it lets the lock go
    bool heldElsewhere = false;
};

// The entries of a record: its lines, the last one also without its line feed.
std::list<std::string> linesOf(const std::string& bytes) {
    std::list<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string textOf(const std::list<std::string>& record) {
    std::string content;
    for (const std::string& entry : record) {
        content += entry;
        content += '\n';
    }
    return content;
}

// Adds to the record each line of `lines` it lacks, in their order; false when it lacks none.
// A win adds one line, looked for along the record; lines carried from another copy's record
// are looked up in a set.
bool addMissing(std::list<std::string>& record, const std::list<std::string>& lines) {
    const std::size_t before = record.size();
    if (lines.size() == 1) {
        if (std::find(record.begin(), record.end(), lines.front()) == record.end()) {
            record.push_back(lines.front());
        }
    } else {
        std::unordered_set<std::string> present(record.begin(), record.end());
        for (const std::string& line : lines) {
            if (present.insert(line).second) {
                record.push_back(line);
            }
        }
    }
    return record.size() != before;
}

// Tries at writing a record before giving up on a file that keeps changing under it.
const int recordTries = 4;

// Reads the record again, adds `path` to it and writes it back; the record as it then stands.
// A copy of the game that went on without the lock may replace the record meanwhile: what it
// wrote is then read in and the record written again. When it does so at the very moment the
// record is swapped in, the lines it had are carried into the next try.
std::list<std::string> recordWith(const std::string& path) {
    std::list<std::string> carried = {path};
    for (int attempt = 0; attempt < recordTries; attempt++) {
        // A record that cannot be read whole, a FIFO, a device or one past the bound, is not
        // the game's to replace: it may hold what the player wants kept.
        std::string bytes;
        const fileStatus onDisk = readRegularFile(saveFile, maxFileBytes, bytes);
        if (onDisk != fileStatus::read && onDisk != fileStatus::missing) {
            throw saveFailed;
        }
        std::list<std::string> record = linesOf(bytes);
        if (!addMissing(record, carried)) {
            return record;
        }
        const std::string content = textOf(record);
        const auto unchanged = [&] {
            std::string now;
            return readRegularFile(saveFile, maxFileBytes, now) == onDisk && now == bytes;
        };
        displacedFile displaced;
        displaced.maxBytes = maxFileBytes;
        switch (replaceFile(saveFile, content, unchanged, &displaced)) {
        case replaceStatus::replaced:
            if (!displaced.known || (displaced.status == onDisk && displaced.bytes == bytes)) {
                return record;
            }
            // The file now holds this record, and only what was put out of place lacks.
            carried = linesOf(displaced.bytes);
            carried.push_back(path);
            continue;
        case replaceStatus::changed:
            continue;
        case replaceStatus::noTemporary:
            // In a sav/ the player cannot write in, the record itself may still be writable.
            if (onDisk == fileStatus::read && rewriteInPlace(saveFile, bytes, content)) {
                return record;
            }
            throw saveFailed;
        case replaceStatus::notWritten:
            throw saveFailed;
        }
    }
    throw saveFailed;
}

} // namespace

void init() {
    levelList.clear();
    std::string bytes;
    if (readRegularFile(saveFile, maxFileBytes, bytes) != fileStatus::read) {
        throw saveFailed;
    }
    levelList = linesOf(bytes);
}

bool isTerminated(std::string path) {
    return std::find(levelList.begin(), levelList.end(), path) != levelList.end();
}

bool tryTerminate(std::string path, float waited, bool hurry) {
    if (isTerminated(path)) {
        return true;
    }
    const recordLock lock;
    if (lock.busy() && !hurry && waited < lockPatience) {
        return false;
    }
    try {
        levelList = recordWith(path);
    } catch (const char*) {
        levelList.push_back(path);
        throw;
    }
    return true;
}

void terminate(std::string path) {
    const auto start = std::chrono::steady_clock::now();
    const auto waited = [&start] {
        return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    };
    while (!tryTerminate(path, waited(), false)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace sauvegarde
