// Reading regular files only, never more than asked, and replacing files whole.
#include "checkedFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

descriptor::~descriptor() {
    if (fd >= 0)
        ::close(fd);
}

void descriptor::reset(int other) {
    if (fd >= 0)
        ::close(fd);
    fd = other;
}

bool descriptor::close() {
    const int closing = fd;
    fd = -1;
    return ::close(closing) == 0;
}

fileStatus openRegular(const std::string& path, std::size_t maxBytes, descriptor& file,
                       std::uintmax_t& size) {
    if (path.find('\0') != std::string::npos)
        return fileStatus::unopenable;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? fileStatus::missing : fileStatus::unopenable;
    file.reset(fd);
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return fileStatus::unreadable;
    if (!S_ISREG(status.st_mode))
        return fileStatus::notRegular;
    size = static_cast<std::uintmax_t>(status.st_size);
    return size > maxBytes ? fileStatus::tooLarge : fileStatus::read;
}

fileStatus readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    descriptor file;
    std::uintmax_t size = 0;
    const fileStatus opened = openRegular(path, maxBytes, file, size);
    if (opened != fileStatus::read)
        return opened;
    // Read to the end, which may come before or after the size it had: one byte more than that
    // size shows the end without another read.
    std::string content;
    try {
        std::size_t kept = 0;
        content.resize(static_cast<std::size_t>(size) + 1);
        for (;;) {
            if (kept == content.size())
                content.resize(std::min(maxBytes + 1, kept + std::max<std::size_t>(kept, 1 << 16)));
            const ssize_t n = ::read(file.get(), &content[kept], content.size() - kept);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fileStatus::unreadable;
            if (n == 0)
                break;
            kept += static_cast<std::size_t>(n);
            if (kept > maxBytes)
                return fileStatus::tooLarge;
        }
        content.resize(kept);
    } catch (const std::bad_alloc&) {
        return fileStatus::outOfMemory;
    }
    bytes.swap(content);
    return fileStatus::read;
}

namespace {

// mkstemp makes a file private to its owner; a replaced file is readable by everyone, as far as
// the umask allows. Reading the umask means setting it: the game and the tools run one thread,
// so putting it straight back is safe.
mode_t regularMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

// Makes a rename in the directory durable. Past the rename the new file is in place whatever
// happens here, and a lost rename would leave the whole old file, so a failure is no reason to
// report the file as not replaced.
void syncDirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : path.substr(0, slash);
    descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool replaceFile(const std::string& path, const std::string& bytes) {
    std::string name = path + ".XXXXXX";
    descriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.get() < 0)
        return false;
    const bool placed = writeAll(file.get(), bytes) && ::fchmod(file.get(), regularMode()) == 0 &&
                        ::fsync(file.get()) == 0 && file.close() &&
                        std::rename(name.c_str(), path.c_str()) == 0;
    if (!placed) {
        ::unlink(name.c_str());
        return false;
    }
    syncDirectoryOf(path);
    return true;
}
