// The level catalogue. Placeholder until the directory scan lands: the catalogue is empty.
#include "fileList.hpp"

#include <utility>

level::level(std::string path, std::string name)
    : name(std::move(name)), path(std::move(path)), terminated(false) {}
pack::pack(std::string, std::string name) : name(std::move(name)) {}
levelFolder::levelFolder() {}
bool isGoodDirectory(std::string name) {
    return name.find('.') == std::string::npos;
}
bool operator<(const pack& a, const pack& b) {
    return a.name < b.name;
}
bool operator<(const level& a, const level& b) {
    return a.name < b.name;
}
