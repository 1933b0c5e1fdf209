// The catalogue: packs found as directories under level/, and their levels.
#include "fileList.hpp"

#include "pictureFile.hpp"
#include "sauvegarde.hpp"

#include <algorithm>
#include <dirent.h>
#include <memory>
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

} // namespace

level::level(std::string path, std::string name)
    : name(std::move(name)), path(std::move(path)),
      terminated(sauvegarde::isTerminated(this->path)) {}

pack::pack(std::string path, std::string name, std::shared_ptr<const sf::Image> blank)
    : name(std::move(name)), coverFile(path + "/cover.png"),
      blank(blank ? std::move(blank) : whiteSquare()) {
    // A cover that fails to decode shows the blank, so the blank bounds it too.
    sf::Vector2u size;
    bound = this->blank->getSize();
    if (readPictureSize(coverFile, size, maxBrowserPictureSide) == fileStatus::read)
        bound = sf::Vector2u(std::max(size.x, bound.x), std::max(size.y, bound.y));
    forEachSubdirectory(path + "/", [this](std::string levelPath, std::string levelName) {
        levels.emplace_back(std::move(levelPath), std::move(levelName));
    });
    levels.sort();
}

const std::shared_ptr<const sf::Image>& pack::cover() const {
    if (!decoded) {
        auto own = std::make_shared<sf::Image>();
        if (loadPicture(coverFile, *own, maxBrowserPictureSide) == fileStatus::read)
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
