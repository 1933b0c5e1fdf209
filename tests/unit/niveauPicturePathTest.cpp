// Which files a level's picture names may open: only those inside the tree of packs.
#include "niveau.hpp"

#include "sauvegardeScratch.hpp"

#include <SFML/Graphics.hpp>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A picture one pixel high whose width tells which file was loaded.
void picture(const std::string& path, unsigned width) {
    if (fs::path(path).has_parent_path())
        fs::create_directories(fs::path(path).parent_path());
    sf::Image image;
    image.create(width, 1, sf::Color::Green);
    ASSERT_TRUE(image.saveToFile(path));
}

// The working directory of a game, with a pack "pack" holding the level "lvl", and a picture in
// every place a name could lead to, the scratch directory above the game's included.
class PicturePath : public ::testing::Test {
protected:
    void SetUp() override {
        picture("beyond.png", 17);
        fs::create_directory("game");
        fs::current_path("game");
        picture("level/pack/lvl/here.png", 11);
        picture("level/pack/lvl/sub/deep.png", 12);
        picture("level/pack/sibling.png", 13);
        picture("level/top.png", 14);
        picture("level/other/x/other.png", 15);
        picture("outside.png", 16);
        absolute = fs::absolute("level/pack/lvl/here.png").string();
    }
    void TearDown() override { fs::current_path(".."); }

    // The width of the background that a level naming these pictures in turn ends with.
    unsigned backgroundWidth(const std::string& level, const std::vector<std::string>& names) {
        std::string description;
        for (const std::string& name : names)
            description += "<background src=\"" + name + "\"/>";
        writeFile(level + "/level.xml", description);
        niveau board;
        board.load(level);
        return board.background.getSize().x;
    }

    scratchDir dir;
    workingDirectory inside{dir.path};
    std::string absolute;
};

TEST_F(PicturePath, OnlyNamesThatStayInTheTreeOfPacksOpen) {
    struct row {
        int line;
        std::vector<std::string> names;
        unsigned width; // 0: nothing loaded
    } rows[] = {
        {__LINE__, {"here.png"}, 11},
        {__LINE__, {"./here.png"}, 11},
        {__LINE__, {"sub/deep.png"}, 12},
        {__LINE__, {"sub//./deep.png"}, 12},
        {__LINE__, {"sub/../here.png"}, 11},
        {__LINE__, {"../sibling.png"}, 13},
        {__LINE__, {"../../top.png"}, 14},
        {__LINE__, {"../../other/x/other.png"}, 15},
        {__LINE__, {"sub/../../../top.png"}, 14},
        // Out of level/, even for a moment.
        {__LINE__, {"../../../outside.png"}, 0},
        {__LINE__, {"../../../../beyond.png"}, 0},
        {__LINE__, {"sub/../../../../outside.png"}, 0},
        {__LINE__, {"../.././../outside.png"}, 0},
        {__LINE__, {"../../../level/pack/lvl/here.png"}, 0},
        {__LINE__, {"../../../level/top.png"}, 0},
        // A name is read from the level's directory even when it begins with "/".
        {__LINE__, {"/here.png"}, 11},
        {__LINE__, {"//here.png"}, 11},
        {__LINE__, {"/sub/deep.png"}, 12},
        {__LINE__, {"/../../top.png"}, 14},
        {__LINE__, {"/../../../outside.png"}, 0},
        {__LINE__, {"//..//..//..//outside.png"}, 0},
        // So an absolute path names no file of its own, even one in the level.
        {__LINE__, {absolute}, 0},
        // The file system would stop reading the name at its NUL.
        {__LINE__, {std::string("here.png\0/../../../outside.png", 30)}, 0},
        {__LINE__, {""}, 0},
        // A refused name is a picture that does not load: it replaces an earlier one.
        {__LINE__, {"here.png", "../../../outside.png"}, 0},
        {__LINE__, {"../../../outside.png", "sub/deep.png"}, 12},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(backgroundWidth("level/pack/lvl", r.names), r.width);
    }
}

TEST_F(PicturePath, TheForegroundFollowsTheSameRule) {
    writeFile("level/pack/lvl/level.xml",
              "<foreground src=\"../../../outside.png\"/><block><carre/>"
              "</block>");
    niveau refused;
    refused.load("level/pack/lvl");
    EXPECT_EQ(refused.foreground.getSize().x, 0u);
    EXPECT_EQ(refused.blocks.front().carres.front().img.getPixel(0, 0), sf::Color::White);

    writeFile("level/pack/lvl/level.xml", "<foreground src=\"../../top.png\"/><block><carre/>"
                                          "</block>");
    niveau loaded;
    loaded.load("level/pack/lvl");
    EXPECT_EQ(loaded.foreground.getSize().x, 14u);
    EXPECT_EQ(loaded.blocks.front().carres.front().img.getPixel(0, 0), sf::Color::Green);
}

// Installed packs are links from level/ into the install: their pictures still load. Names are
// judged as written; the file system then climbs from where the link leads.
TEST_F(PicturePath, ALinkedPackKeepsItsPictures) {
    picture("install/pack/lvl/here.png", 21);
    picture("install/pack/shared.png", 22);
    picture("install/top.png", 23);
    fs::create_directory_symlink(fs::absolute("install/pack"), "level/linked");
    EXPECT_EQ(backgroundWidth("level/linked/lvl", {"here.png"}), 21u);
    EXPECT_EQ(backgroundWidth("level/linked/lvl", {"../shared.png"}), 22u);
    EXPECT_EQ(backgroundWidth("level/linked/lvl", {"../../top.png"}), 23u);
    EXPECT_EQ(backgroundWidth("level/linked/lvl", {"../../../install/top.png"}), 0u);
}

} // namespace
