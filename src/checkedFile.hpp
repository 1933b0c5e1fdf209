// Files read without trusting what stands at a path, and files replaced whole.
#pragma once

#include <cstddef>
#include <cstdint>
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
    notPicture,    // neither PNG nor JPEG: the game reads no other format
    tooManyPixels, // wider or taller than maxBoardSide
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

// Writes `bytes` to a new file beside `path`, then renames it over `path`: a crash or a full
// disk at any moment leaves the old file or the new one whole, and a link at `path` is
// replaced, never followed. False when the new file could not be put in place.
bool replaceFile(const std::string& path, const std::string& bytes);
