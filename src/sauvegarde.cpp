// The record of solved levels, kept in "sav/terminatedLevel.sav" one level path per line.
#include "sauvegarde.hpp"

#include "checkedFile.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sauvegarde {

std::list<std::string> levelList;

namespace {

const char* const saveFile = "sav/terminatedLevel.sav";
const char* const saveFailed = "fichier de sauvegarde inexistant";
const char* const lockFile = "sav/terminatedLevel.sav.lock";

// Held by one copy of the game at a time, from reading the record to replacing it. Made
// without following a link, so that no file is ever created elsewhere through one.
class recordLock {
public:
    recordLock()
        : fd(::open(lockFile, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0644)) {
        struct stat status;
        if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !lock())) {
            ::close(fd);
            fd = -1;
        }
    }
    recordLock(const recordLock&) = delete;
    recordLock& operator=(const recordLock&) = delete;
    // Closing lets the lock go.
    ~recordLock() {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    bool held() const { return fd >= 0; }

private:
    bool lock() {
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        return locked == 0;
    }

    int fd;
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

void terminate(std::string path) {
    if (isTerminated(path)) {
        return;
    }
    levelList.push_back(path);
    // Another copy of the game may be recording a win at the same time: under the lock, the
    // record is read again and the level added to what is there, so that no win is lost.
    const recordLock lock;
    if (!lock.held()) {
        throw saveFailed;
    }
    // A record that cannot be read whole, a FIFO, a device or one past the bound, is not the
    // game's to replace: it may hold what the player wants kept.
    std::string bytes;
    const fileStatus onDisk = readRegularFile(saveFile, maxFileBytes, bytes);
    if (onDisk != fileStatus::read && onDisk != fileStatus::missing) {
        throw saveFailed;
    }
    std::list<std::string> record = linesOf(bytes);
    if (std::find(record.begin(), record.end(), path) == record.end()) {
        record.push_back(path);
        std::string content;
        for (const std::string& entry : record) {
            content += entry;
            content += '\n';
        }
        if (replaceFile(saveFile, content) != replaceStatus::replaced) {
            throw saveFailed;
        }
    }
    levelList = std::move(record);
}

} // namespace sauvegarde
