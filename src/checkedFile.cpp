// Reading regular files only, never more than asked, and replacing files whole.
#include "checkedFile.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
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

bool writeAllAt(int fd, const char* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Puts the written file `name` in place of `path`.
replaceStatus putInPlace(const std::string& name, const std::string& path,
                         displacedFile* displaced) {
    if (displaced == nullptr)
        return std::rename(name.c_str(), path.c_str()) == 0 ? replaceStatus::replaced
                                                            : replaceStatus::notWritten;
    displaced->known = false;
    if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        displaced->known = true;
        displaced->status = readRegularFile(name, displaced->maxBytes, displaced->bytes);
        ::unlink(name.c_str());
        return replaceStatus::replaced;
    }
    if (errno == ENOENT) {
        if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
            return errno == EEXIST ? replaceStatus::changed : replaceStatus::notWritten;
        displaced->known = true;
        displaced->status = fileStatus::missing;
        displaced->bytes.clear();
        return replaceStatus::replaced;
    }
    // A file system that cannot swap files.
    if (errno != EINVAL && errno != ENOSYS)
        return replaceStatus::notWritten;
    return std::rename(name.c_str(), path.c_str()) == 0 ? replaceStatus::replaced
                                                        : replaceStatus::notWritten;
}

} // namespace

replaceStatus replaceFile(const std::string& path, const std::string& bytes,
                          const std::function<bool()>& unchanged, displacedFile* displaced) {
    std::string name = path + ".XXXXXX";
    descriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.get() < 0)
        return replaceStatus::noTemporary;
    replaceStatus status = replaceStatus::replaced;
    if (!writeAllAt(file.get(), bytes.data(), bytes.size(), 0) ||
        ::fchmod(file.get(), regularMode()) != 0 || ::fsync(file.get()) != 0 || !file.close())
        status = replaceStatus::notWritten;
    else if (unchanged && !unchanged())
        status = replaceStatus::changed;
    else
        status = putInPlace(name, path, displaced);
    if (status != replaceStatus::replaced) {
        ::unlink(name.c_str());
        return status;
    }
    syncDirectoryOf(path);
    return replaceStatus::replaced;
}

bool rewriteInPlace(const std::string& path, const std::string& before, const std::string& after) {
    if (path.find('\0') != std::string::npos)
        return false;
    descriptor file(
        ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) != before.size())
        return false;
    std::size_t shared = 0;
    while (shared < before.size() && shared < after.size() && before[shared] == after[shared])
        shared++;
    const off_t start = static_cast<off_t>(shared);
    if (writeAllAt(file.get(), after.data() + shared, after.size() - shared, start) &&
        ::ftruncate(file.get(), static_cast<off_t>(after.size())) == 0 && ::fsync(file.get()) == 0)
        return file.close();
    // Shrinking needs no room: a full disk or a size limit still lets the old size come back.
    writeAllAt(file.get(), before.data() + shared, before.size() - shared, start);
    ::ftruncate(file.get(), static_cast<off_t>(before.size()));
    ::fsync(file.get());
    return false;
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}
