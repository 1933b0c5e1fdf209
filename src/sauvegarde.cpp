// The record of solved levels, kept in "sav/terminatedLevel.sav" one level path per line.
#include "sauvegarde.hpp"

#include "globalDef.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sauvegarde {

std::list<std::string> levelList;

namespace {

const char* const saveFile = "sav/terminatedLevel.sav";
const char* const saveFailed = "fichier de sauvegarde inexistant";

// The new content goes to a file of its own beside the old one and replaces it in one rename,
// so a crash or a full disk at any moment leaves either the old list or the new one on disk.
// Until commit() succeeds, the destructor takes the half-written file away again.
class replacement {
public:
    replacement() : name(std::string(saveFile) + ".XXXXXX"), fd(mkstemp(name.data())) {}
    replacement(const replacement&) = delete;
    replacement& operator=(const replacement&) = delete;
    ~replacement() {
        if (fd >= 0) {
            ::close(fd);
        }
        if (created && !committed) {
            ::unlink(name.c_str());
        }
    }

    bool write(const std::string& bytes) {
        if (fd < 0) {
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool commit() {
        if (fd < 0 || ::fchmod(fd, regularMode()) != 0 || ::fsync(fd) != 0) {
            return false;
        }
        int closing = fd;
        fd = -1;
        if (::close(closing) != 0 || std::rename(name.c_str(), saveFile) != 0) {
            return false;
        }
        committed = true;
        syncDirectory();
        return true;
    }

private:
    // mkstemp makes the file private to its owner; the record is readable by everyone, as far
    // as the umask allows. Reading the umask means setting it: the game has one thread, so
    // putting it straight back is safe.
    static mode_t regularMode() {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0644 & ~mask;
    }

    // Makes the rename itself durable. Past the rename the new list is in place whatever
    // happens here, and a lost rename would leave the whole old file, so a failure is no
    // reason to report the record as lost.
    static void syncDirectory() {
        int dir = ::open("sav", O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

    std::string name;
    int fd;
    bool created = fd >= 0;
    bool committed = false;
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
    levelList.push_back(std::move(path));
    // A record that cannot be read whole now, a FIFO, a device or one past the bound, is not the
    // game's to replace: it may hold what the player wants kept.
    std::string bytes;
    const fileStatus onDisk = readRegularFile(saveFile, maxFileBytes, bytes);
    if (onDisk != fileStatus::read && onDisk != fileStatus::missing) {
        throw saveFailed;
    }
    std::string content;
    for (const std::string& entry : levelList) {
        content += entry;
        content += '\n';
    }
    replacement file;
    if (!file.write(content) || !file.commit()) {
        throw saveFailed;
    }
}

} // namespace sauvegarde
