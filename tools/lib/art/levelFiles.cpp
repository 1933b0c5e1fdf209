// Level and pack directories on disk: reading a level as the game does, writing its pictures.
#include "levelFiles.hpp"

#include "fileList.hpp"
#include "globalDef.hpp"
#include "niveau.hpp"

#include <optional>
#include <stdexcept>

levelScene loadScene(const std::string& levelDir, const levelLooks& looks) {
    const quietSfmlErrors quiet; // the pictures being drawn may not exist yet
    niveau level;
    if (std::optional<levelRefusal> refused = loadLevel(level, levelDir))
        throw std::runtime_error(refused->message);
    return sceneOf(level, looks);
}

void writeLevelPictures(const levelScene& scene, const std::string& outDir) {
    backgroundPicture(scene).savePng(outDir + "/background.png");
    foregroundPicture(scene).savePng(outDir + "/foreground.png");
    snapshotPicture(scene).savePng(outDir + "/snapshot.png");
}

std::string firstLevelOf(std::string packDir) {
    while (packDir.size() > 1 && packDir.back() == '/') {
        packDir.pop_back();
    }
    const quietSfmlErrors quiet; // the pictures being drawn may not exist yet
    const pack p(packDir, packDir.substr(packDir.find_last_of('/') + 1));
    if (p.levels.empty()) {
        throw std::runtime_error("the pack " + packDir + " has no level");
    }
    return packDir + "/" + p.levels.front().name;
}

void writeCover(const levelScene& firstLevel, const std::string& outDir) {
    coverPicture(firstLevel).savePng(outDir + "/cover.png");
}
