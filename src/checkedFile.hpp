// Files read without trusting what stands at a path, and files replaced whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// How reading a file, or a picture from it, ended. Files are opened without blocking and read
// only when they are regular files, so that a FIFO, a device or a huge file named by a level or
// put in place of the progress file cannot stall or exhaust the game.
enum class fileStatus {
    read,
    missing,       // no such file
    unopenable,    // refused by the system: access, a loop of links, a name too long...
    notRegular,    // a directory, a FIFO, a device or a socket
    tooLarge,      // more bytes than the reader takes
    unreadable,    // a read error
    notPicture,    // not PNG, JPEG, GIF, BMP or TGA: the game reads no other format
    tooManyPixels, // wider or taller than the loader takes
    damaged,       // the decoder stopped at broken data
    outOfMemory,
};

// A file descriptor owned by value.
class descriptor {
public:
    explicit descriptor(int fd = -1) : fd(fd) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor();

    int get() const { return fd; }
    void reset(int other);
    // Closes it now, for a caller that must know whether closing failed.
    bool close();

private:
    int fd;
};

// Opens `path` for reading without waiting for a writer (a FIFO) or a device, and keeps it only
// when it is a regular file of at most `maxBytes` bytes, its size then going to `size`.
fileStatus openRegular(const std::string& path, std::size_t maxBytes, descriptor& file,
                       std::uintmax_t& size);

// Reads the regular file at `path` whole into `bytes` when it holds at most `maxBytes` bytes.
fileStatus readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// How replacing a file ended. Whatever the end, no new file is left beside it.
enum class replaceStatus {
    replaced,
    noTemporary, // no new file could be made beside it: a directory not writable, no inode...
    notWritten,  // the new file could not be written or put in place: a full disk, a size limit
    changed,     // the file was found changed since the caller read it, and left as it stands
};

// What a replace put out of place, for a caller whose new content is made from the old.
struct displacedFile {
    std::size_t maxBytes = 0; // read no more of it than this
    bool known = false;       // the old file was swapped out whole, and read into status and bytes
    fileStatus status = fileStatus::missing; // missing: there was none
    std::string bytes;
};

// Writes `bytes` to a new file beside `path`, then renames it over `path`: a crash or a full
// disk at any moment leaves the old file or the new one whole, and a link at `path` is
// replaced, never followed. `unchanged`, when given, is asked just before the rename whether
// `path` still holds what the caller based `bytes` on; when it says no, nothing is replaced.
//
// Given `displaced`, the new file and the old one trade places in one step instead, where the
// file system can swap them, and what the old one held is read into it before it is removed;
// with no old file, the new one goes in place only if none has come meanwhile (else: changed).
// A caller then sees whatever another writer put in place after its check. Where files cannot
// be swapped, it is the rename, and `displaced` stays not known.
replaceStatus replaceFile(const std::string& path, const std::string& bytes,
                          const std::function<bool()>& unchanged = {},
                          displacedFile* displaced = nullptr);

// Turns the regular file at `path`, which holds `before`, into one holding `after` without a
// new file, for a directory where none can be made. Only the bytes past the start that both
// share are written, and on a failure `before`'s are put back and the size restored, so that
// when `after` begins with `before` a full disk or a size limit leaves the file as it was. A
// link at `path` is not followed. False when the file was not rewritten: then it holds
// `before` still, unless the system failed even to put that back.
bool rewriteInPlace(const std::string& path, const std::string& before, const std::string& after);

// Makes a write past the file-size limit (ulimit -f) fail with EFBIG like any other failed
// write, where by default the process would be killed (SIGXFSZ) in the middle of it.
void ignoreFileSizeSignal();
