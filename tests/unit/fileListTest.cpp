// The level catalogue: which entries become packs and levels, their order, covers and marks.
#include "fileList.hpp"

#include "sauvegarde.hpp"
#include "sauvegardeScratch.hpp"

#include <SFML/Graphics.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Paths ending in "/" are made as directories, the others as small files.
void makeTree(const std::vector<std::string>& paths) {
    // Entries are made in the order given, and parents come into being on the way, so a row need
    // not name them. An empty path is not allowed, as back() needs a character.
    for (const std::string& path : paths) {
        if (path.back() == '/') {
            std::filesystem::create_directories(path);
        } else {
            // "level/p/cover.png" needs level/p first, as opening a file for writing creates no
            // directories. A bare name such as "level" has an empty parent, and that step is
            // skipped.
            std::filesystem::path parent = std::filesystem::path(path).parent_path();
            if (!parent.empty()) {
                std::filesystem::create_directories(parent);
            }
            writeFile(path, "x");
        }
    }
}

// The catalogue as one line: each pack's name with its levels' names in brackets.
std::string render(const levelFolder& folder) {
    // Two packs, p with levels a and b and q with none, give "p[a b] q[]". An empty catalogue
    // gives an empty string, so it cannot be confused with a pack that has no levels.
    std::string text;
    for (const pack& p : folder.packs) {
        text += (text.empty() ? "" : " ") + p.name + "[";
        for (const level& l : p.levels) {
            // The first level is recognised by its address, not its name, so the separator stays
            // right whatever the names are.
            text += (&l == &p.levels.front() ? "" : " ") + l.name;
        }
        text += "]";
    }
    return text;
}

// The progress list is global, so it is emptied on both sides of each test: marks left by another
// test would show up here, and marks set here would leak into later ones.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override { sauvegarde::levelList.clear(); }
    void TearDown() override { sauvegarde::levelList.clear(); }

    scratchDir dir;
    // Must stay declared after dir: it is built from dir.path, and members are destroyed in
    // reverse order, so it goes before the directory object does.
    workingDirectory inside{dir.path};
};

TEST_F(Catalogue, TakesDirectoriesWithoutDotsInByteOrder) {
    struct row {
        int line;
        std::vector<std::string> tree;
        std::string catalogue;
    } rows[] = {
        {__LINE__,
         {"level/beta/", "level/Alpha/", "level/alpha/", "level/notes.txt"},
         "Alpha[] alpha[] beta[]"},
        {__LINE__,
         {"level/pack.old/", "level/pack1/take.2/", "level/pack1/first/"},
         "pack1[first]"},
        {__LINE__,
         {"level/p/level10/", "level/p/level2/", "level/p/level1/"},
         "p[level1 level10 level2]"},
        {__LINE__, {"level/pack10/", "level/pack2/", "level/pack1/"}, "pack1[] pack10[] pack2[]"},
        {__LINE__, {"level/pack/", "level/packA/", "level/pac/"}, "pac[] pack[] packA[]"},
        // Bytes from 128 up sort after every ASCII letter.
        {__LINE__,
         {"level/\xc3\xa9t\xc3\xa9/", "level/zeta/", "level/Zeta/"},
         "Zeta[] zeta[] \xc3\xa9t\xc3\xa9[]"},
        {__LINE__,
         {"level/p/\xc3\xa9t\xc3\xa9/", "level/p/zz/", "level/p/A/"},
         "p[A zz \xc3\xa9t\xc3\xa9]"},
        {__LINE__,
         {"level/p/cover.png", "level/p/readme.txt", "level/p/snapshot.png", "level/p/a/level.xml"},
         "p[a]"},
        {__LINE__, {"level/.hidden/", "level/p/.git/", "level/p/a./"}, "p[]"},
        // Plain files without a dot are no directories.
        {__LINE__, {"level/README", "level/p/NOTES", "level/p/a/"}, "p[a]"},
        // A line break in a name would split the level's line in the progress file, or mark
        // another level solved.
        {__LINE__,
         {"level/p/a/", "level/p/b\nlevel/p/a/", "level/p/c\r/", "level/q\n/x/", "level/\rq/y/"},
         "p[a]"},
        {__LINE__, {"level/"}, ""},
        {__LINE__, {}, ""},
        {__LINE__, {"level"}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // Rows share one working directory, so the packs of the row before would appear in this
        // one's result. remove_all takes a directory, a plain file or nothing at all, which the
        // rows need, since "level" may be each of these.
        std::filesystem::remove_all("level");
        makeTree(r.tree);
        EXPECT_EQ(render(levelFolder()), r.catalogue);
    }
}

TEST_F(Catalogue, LevelPathsAndMarksComeFromTheProgressList) {
    makeTree({"level/pack1/first/", "level/pack1/second/", "level/pack2/first/"});
    // The last row holds near misses: a closing slash, other letter case, no "level/" in front,
    // one letter short, a trailing carriage return, and the pack's own path. None may mark a
    // level, so the whole path has to match byte for byte.
    struct row {
        int line;
        std::list<std::string> solved;
        std::string marks;
    } rows[] = {
        {__LINE__, {}, "level/pack1/first:0 level/pack1/second:0 level/pack2/first:0"},
        {__LINE__,
         {"level/pack1/first"},
         "level/pack1/first:1 level/pack1/second:0 level/pack2/first:0"},
        {__LINE__,
         {"level/pack2/first", "level/pack1/second"},
         "level/pack1/first:0 level/pack1/second:1 level/pack2/first:1"},
        {__LINE__,
         {"level/pack1/first/", "LEVEL/pack1/first", "level/Pack1/first", "pack1/first",
          "level/pack1/firs", "level/pack1/first\r", "level/pack1"},
         "level/pack1/first:0 level/pack1/second:0 level/pack2/first:0"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // The list has to be filled before the folder is built, because marks are read during
        // construction and not afterwards.
        sauvegarde::levelList = r.solved;
        levelFolder folder;
        std::string marks;
        for (const pack& p : folder.packs) {
            for (const level& l : p.levels) {
                marks += (marks.empty() ? "" : " ") + l.path + ":" + (l.terminated ? "1" : "0");
            }
        }
        EXPECT_EQ(marks, r.marks);
    }
}

TEST_F(Catalogue, MarkIsTakenWhenTheEntryIsBuilt) {
    makeTree({"level/pack1/first/"});
    sauvegarde::levelList = {"level/pack1/first"};
    levelFolder folder;
    // Emptying the list after construction tells a stored mark from one looked up on demand: a
    // lookup would now find nothing and give false.
    sauvegarde::levelList.clear();
    ASSERT_EQ(folder.packs.size(), 1u);
    ASSERT_EQ(folder.packs.front().levels.size(), 1u);
    EXPECT_TRUE(folder.packs.front().levels.front().terminated);
}

TEST_F(Catalogue, MissingOrBrokenCoverIsWhite) {
    struct row {
        int line;
        std::vector<std::string> tree;
    } rows[] = {
        {__LINE__, {"level/p/"}},
        {__LINE__, {"level/p/cover.png"}}, // one byte, no picture
        {__LINE__, {"level/p/cover.png/"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::filesystem::remove_all("level");
        makeTree(r.tree);
        levelFolder folder;
        ASSERT_EQ(folder.packs.size(), 1u);
        // The reference does not own the image, so nothing may release the cover before the last
        // read from bytes below.
        const sf::Image& cover = *folder.packs.front().cover();
        ASSERT_EQ(cover.getSize(), sf::Vector2u(200, 200));
        const sf::Uint8* bytes = cover.getPixelsPtr();
        int white = 0;
        // Pixel i occupies bytes 4i to 4i + 3 as red, green, blue and alpha. Alpha has to be 255
        // too, so a transparent white does not count. Counting gives one failure with a number
        // instead of thousands.
        for (int i = 0; i < 200 * 200; ++i) {
            white += bytes[4 * i] == 255 && bytes[4 * i + 1] == 255 && bytes[4 * i + 2] == 255 &&
                     bytes[4 * i + 3] == 255;
        }
        EXPECT_EQ(white, 40000);
    }
}

TEST_F(Catalogue, CoverIsLoadedFromThePack) {
    makeTree({"level/b/", "level/a/", "level/c/"});
    sf::Image picture;
    picture.create(3, 2, sf::Color(10, 20, 30));
    // One odd pixel in the far corner, half transparent, shows that position and alpha survive
    // loading, which a picture of one colour would not.
    picture.setPixel(2, 1, sf::Color(200, 100, 50, 128));
    ASSERT_TRUE(picture.saveToFile("level/b/cover.png"));

    levelFolder folder;
    // The front, next and back picks below rely on this order, so the test stops here if it
    // differs.
    ASSERT_EQ(render(folder), "a[] b[] c[]");
    const pack& a = folder.packs.front();
    const pack& b = *std::next(folder.packs.begin());
    const pack& c = folder.packs.back();
    ASSERT_EQ(b.cover()->getSize(), sf::Vector2u(3, 2));
    EXPECT_EQ(b.cover()->getPixel(0, 0), sf::Color(10, 20, 30));
    EXPECT_EQ(b.cover()->getPixel(2, 1), sf::Color(200, 100, 50, 128));
    EXPECT_EQ(a.cover()->getSize(), sf::Vector2u(200, 200));
    // The packs without a cover share one white square.
    EXPECT_EQ(a.cover(), c.cover());
}

// A cover, of any format, is decoded when it is asked for and kept until it is released; until
// then its header bounds its size. A cover over 2048 pixels either way is refused.
TEST_F(Catalogue, CoverIsDecodedWhenAskedFor) {
    makeTree({"level/a/", "level/b/", "level/c/", "level/d/"});
    sf::Image picture;
    picture.create(300, 120, sf::Color(1, 2, 3));
    ASSERT_TRUE(picture.saveToFile("level/a/cover.png"));
    picture.create(100, 300, sf::Color(1, 2, 3));
    ASSERT_TRUE(picture.saveToFile("level/d/cover.jpg"));
    // saveToFile picks the format from the extension, so the picture is saved as .jpg and then
    // renamed. The result is JPEG data under a .png name.
    std::filesystem::rename("level/d/cover.jpg", "level/d/cover.png");
    // The headers of pictures of 2048 and 2049 pixels a side, and nothing after them.
    for (auto [pack, side] : {std::pair("b", 2048u), std::pair("c", 2049u)}) {
        // In this loop pack is the directory name from the pair and hides the type of that name.
        // The std::string in front makes + join text, as two C strings cannot be added.
        const std::string file = std::string("level/") + pack + "/cover.png";
        picture.create(side, side, sf::Color(4, 5, 6));
        ASSERT_TRUE(picture.saveToFile(file));
        std::string header(41, '\0');
        // The bytes must be read before the next line reopens the file, since trunc empties it.
        // The reading stream is a temporary and is closed at the end of this statement.
        std::ifstream(file, std::ios::binary).read(&header[0], 41);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << header;
    }

    levelFolder folder;
    // Pointers into folder.packs, good while folder lives unchanged. Indexes 0 to 3 are a, b, c
    // and d.
    std::vector<const pack*> packs;
    for (const pack& p : folder.packs)
        packs.push_back(&p);
    // The bound is the larger of picture and blank on each axis: 300 x 120 against 200 x 200 gives
    // 300 x 200, and 100 x 300 gives 200 x 300. The 2049 picture counts only as the blank that
    // will replace it.
    EXPECT_EQ(packs[0]->coverBound(), sf::Vector2u(300, 200)); // at least the blank's size
    EXPECT_EQ(packs[1]->coverBound(), sf::Vector2u(2048, 2048));
    EXPECT_EQ(packs[2]->coverBound(), sf::Vector2u(200, 200));
    EXPECT_EQ(packs[3]->coverBound(), sf::Vector2u(200, 300));
    // Replaced before the browser asks: the new picture shows, whatever the old one's format.
    picture.create(20, 10, sf::Color(7, 8, 9));
    ASSERT_TRUE(picture.saveToFile("level/a/cover.png"));
    ASSERT_TRUE(picture.saveToFile("level/d/cover.png"));
    EXPECT_EQ(packs[0]->cover()->getSize(), sf::Vector2u(20, 10));
    EXPECT_EQ(packs[0]->cover()->getPixel(0, 0), sf::Color(7, 8, 9));
    EXPECT_EQ(packs[3]->cover()->getSize(), sf::Vector2u(20, 10));
    // Both fall back to the white square for different reasons: b has an accepted size but no
    // pixel data, c is over the limit.
    for (const pack* p : {packs[1], packs[2]}) {
        EXPECT_EQ(p->cover()->getSize(), sf::Vector2u(200, 200));
        EXPECT_EQ(p->cover()->getPixel(0, 0), sf::Color::White);
    }
    // Kept until released, then decoded afresh.
    picture.create(30, 10, sf::Color(9, 9, 9));
    ASSERT_TRUE(picture.saveToFile("level/a/cover.png"));
    EXPECT_EQ(packs[0]->cover()->getSize(), sf::Vector2u(20, 10));
    // A weak pointer does not keep the image alive, so it expires once the pack lets go. A shared
    // one held here would make the next check fail.
    const std::weak_ptr<const sf::Image> old = packs[0]->cover();
    packs[0]->releaseCover();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(packs[0]->cover()->getSize(), sf::Vector2u(30, 10));
}

// A directory that cannot be listed is left out. Root lists everything, so the catalogue is
// built in a child that has given up root.
TEST_F(Catalogue, UnreadableDirectoriesAreLeftOut) {
    struct row {
        int line;
        std::string locked;
        std::string catalogue;
    } rows[] = {
        {__LINE__, "", "a[x y] b[z]"},
        {__LINE__, "level", ""},
        {__LINE__, "level/a", "b[z]"},
        {__LINE__, "level/a/y", "a[x] b[z]"},
    };
    makeTree({"level/a/x/", "level/a/y/", "level/b/z/"});
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        if (!r.locked.empty()) {
            // The lock is set in the parent, before the child starts and gives up its rights. The
            // row with an empty name locks nothing and shows the full catalogue for comparison.
            ASSERT_EQ(chmod(r.locked.c_str(), 0), 0);
        }
        childRun run = runInChild([] {
            // The group has to change first: once setuid has given up root, setgid is no longer
            // permitted. If either fails, the returned text matches no catalogue and the row fails
            // with the reason shown.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                return std::string("cannot give up root");
            }
            return render(levelFolder());
        });
        // The tree is made once for all rows, so the mode is restored before any ASSERT can leave
        // the test. Otherwise the next row would find two locks.
        if (!r.locked.empty()) {
            chmod(r.locked.c_str(), 0755);
        }
        // WEXITSTATUS has a meaning only for a child that exited normally, so this is checked
        // first.
        ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), 0);
        EXPECT_EQ(run.output, r.catalogue);
    }
}

} // namespace
