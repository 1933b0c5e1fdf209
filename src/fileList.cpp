// The catalogue: packs found as directories under level/, and their levels.
#include "fileList.hpp"

#include "pictureFile.hpp"
#include "sauvegarde.hpp"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

struct directoryCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using directory = std::unique_ptr<DIR, directoryCloser>;

directory openDirectory(const std::string& path) {
    return directory(opendir(path.c_str()));
}

// The entry rule looks at names only, so a plain file without a dot or a directory closed to
// us passes it; such an entry is left out, so that every pack and level offered can be listed.
bool opensAsDirectory(const std::string& path) {
    return openDirectory(path) != nullptr;
}

// Calls take(path, name) for every readable directory of the listing at dir (written with its
// trailing slash) whose name passes the entry rule and can be recorded, in listing order. A
// listing that cannot be opened offers nothing.
template <class Take> void forEachSubdirectory(const std::string& dir, Take take) {
    directory listing = openDirectory(dir);
    if (!listing) {
        return;
    }
    while (const dirent* entry = readdir(listing.get())) {
        std::string name = entry->d_name;
        std::string sub = dir + name;
        if (isGoodDirectory(name) && isRecordableName(name) && opensAsDirectory(sub)) {
            take(std::move(sub), std::move(name));
        }
    }
}

// What a pack without a cover of its own shows.
std::shared_ptr<const sf::Image> whiteSquare() {
    auto square = std::make_shared<sf::Image>();
    square->create(200, 200, sf::Color::White);
    return square;
}

// The size a PNG file's header gives, read without decoding it: the signature, then the
// IHDR chunk's big-endian width and height. Nothing for any other file, or one that is not a
// regular file (a FIFO would block the open).
std::optional<sf::Vector2u> pngSize(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    unsigned char header[24];
    struct stat status;
    const bool read24 = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                        read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    close(fd);
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read24 || std::memcmp(header, signature, 8) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0)
        return std::nullopt;
    auto bigEndian = [&](int at) {
        return unsigned{header[at]} << 24 | unsigned{header[at + 1]} << 16 |
               unsigned{header[at + 2]} << 8 | unsigned{header[at + 3]};
    };
    return sf::Vector2u(bigEndian(16), bigEndian(20));
}

} // namespace

level::level(std::string path, std::string name)
    : name(std::move(name)), path(std::move(path)),
      terminated(sauvegarde::isTerminated(this->path)) {}

pack::pack(std::string path, std::string name, std::shared_ptr<const sf::Image> blank)
    : name(std::move(name)), coverFile(path + "/cover.png"),
      blank(blank ? std::move(blank) : whiteSquare()) {
    // A cover that fails to decode shows the blank, so the blank bounds it too; one too large
    // for the picture loader is never decoded at all.
    if (std::optional<sf::Vector2u> size = pngSize(coverFile)) {
        const bool loadable = size->x <= maxBoardSide && size->y <= maxBoardSide;
        bound = loadable ? sf::Vector2u(std::max(size->x, this->blank->getSize().x),
                                        std::max(size->y, this->blank->getSize().y))
                         : this->blank->getSize();
    } else {
        // Missing, or of another kind: decoded at once, as its size is known no other way.
        bound = cover()->getSize();
    }
    forEachSubdirectory(path + "/", [this](std::string levelPath, std::string levelName) {
        levels.emplace_back(std::move(levelPath), std::move(levelName));
    });
    levels.sort();
}

const std::shared_ptr<const sf::Image>& pack::cover() const {
    if (!decoded) {
        auto own = std::make_shared<sf::Image>();
        if (loadPicture(coverFile, *own) == fileStatus::read)
            decoded = std::move(own);
        else
            decoded = blank;
    }
    return decoded;
}

levelFolder::levelFolder() {
    const std::shared_ptr<const sf::Image> blank = whiteSquare();
    forEachSubdirectory("level/", [&](std::string packPath, std::string packName) {
        packs.emplace_back(std::move(packPath), std::move(packName), blank);
    });
    packs.sort();
}

bool isGoodDirectory(std::string name) {
    return name.find('.') == std::string::npos;
}

bool isRecordableName(const std::string& name) {
    return name.find_first_of("\n\r") == std::string::npos;
}

// std::string compares through char_traits<char>, which orders bytes as unsigned values.
bool operator<(const pack& a, const pack& b) {
    return a.name < b.name;
}
bool operator<(const level& a, const level& b) {
    return a.name < b.name;
}
