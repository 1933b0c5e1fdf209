// Files replaced whole or rewritten in place: what a file holds when a write cannot finish.
#include "checkedFile.hpp"

#include "sauvegardeScratch.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What stands at a path, without opening it: a FIFO would block a reader.
std::string standing(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return "nothing";
    return std::to_string(status.st_ino) + " " + std::to_string(status.st_mode) + " " +
           std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_nsec);
}

ino_t inode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

// A copy of the game that gave up waiting for the lock may replace the file while another
// writes: the writer's check then keeps it from putting back a list without that copy's win.
TEST(ReplaceFile, ChangedFileIsLeftAsItStands) {
    struct row {
        int line;
        bool checked, unchanged;
        replaceStatus status;
        std::string content;
    } rows[] = {
        {__LINE__, false, false, replaceStatus::replaced, "new\n"},
        {__LINE__, true, true, replaceStatus::replaced, "new\n"},
        {__LINE__, true, false, replaceStatus::changed, "old\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const scratchDir dir;
        const workingDirectory inside(dir.path);
        writeFile("file", "old\n");
        int asked = 0;
        const auto unchanged = [&] {
            asked++;
            // Asked once the new file is written, just before it would go in place.
            EXPECT_EQ(entries().size(), 2u);
            return r.unchanged;
        };
        EXPECT_EQ(r.checked ? replaceFile("file", "new\n", unchanged)
                            : replaceFile("file", "new\n"),
                  r.status);
        EXPECT_EQ(asked, r.checked ? 1 : 0);
        EXPECT_EQ(fileBytes("file"), r.content);
        EXPECT_EQ(entries(), std::vector<std::string>{"file"});
    }
}

// Swapped in, the new file hands back what stood in its place at that very moment: here another
// writer comes just after the check.
TEST(ReplaceFile, SwapHandsBackWhatItPutOutOfPlace) {
    struct row {
        int line;
        std::function<void()> before, after; // before the writer's read; just after its check
        fileStatus status;
        std::string displaced;
    } rows[] = {
        {__LINE__, [] { writeFile("file", "old\n"); }, [] {}, fileStatus::read, "old\n"},
        {__LINE__, [] {}, [] {}, fileStatus::missing, ""},
        {__LINE__, [] { std::filesystem::create_symlink("target", "file"); }, [] {},
         fileStatus::read, "target\n"},
        {__LINE__, [] { writeFile("file", "old\n"); }, [] { writeFile("file", "other\n"); },
         fileStatus::read, "other\n"},
        {__LINE__, [] { writeFile("file", "old\n"); },
         [] { std::filesystem::rename("target", "file"); }, fileStatus::read, "target\n"},
        // The other made the file where there was none.
        {__LINE__, [] {}, [] { writeFile("file", "other\n"); }, fileStatus::read, "other\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const scratchDir dir;
        const workingDirectory inside(dir.path);
        writeFile("target", "target\n");
        r.before();
        displacedFile displaced;
        displaced.maxBytes = 100;
        const auto unchanged = [&r] {
            r.after();
            return true;
        };
        EXPECT_EQ(replaceFile("file", "new\n", unchanged, &displaced), replaceStatus::replaced);
        EXPECT_TRUE(displaced.known);
        EXPECT_EQ(displaced.status, r.status);
        EXPECT_EQ(displaced.bytes, r.displaced);
        EXPECT_EQ(fileBytes("file"), "new\n");
        EXPECT_FALSE(std::filesystem::is_symlink("file"));
        // Nothing left beside them; the link's target untouched.
        for (const std::string& name : entries()) {
            EXPECT_TRUE(name == "file" || name == "target") << name;
        }
        if (std::filesystem::exists("target")) {
            EXPECT_EQ(fileBytes("target"), "target\n");
        }
    }
}

TEST(RewriteInPlace, TheSameFileEndsHoldingTheNewBytes) {
    struct row {
        int line;
        std::string before, after;
    } rows[] = {
        {__LINE__, "a\nb\n", "a\nb\nc\n"}, {__LINE__, "a\nb", "a\nb\nc\n"}, {__LINE__, "", "c\n"},
        {__LINE__, "abcdef", "abc"},       {__LINE__, "abc", "xyz"},        {__LINE__, "abc", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const scratchDir dir;
        const workingDirectory inside(dir.path);
        writeFile("file", r.before);
        const ino_t before = inode("file");
        EXPECT_TRUE(rewriteInPlace("file", r.before, r.after));
        EXPECT_EQ(fileBytes("file"), r.after);
        EXPECT_EQ(inode("file"), before);
        EXPECT_EQ(entries(), std::vector<std::string>{"file"});
    }
}

// Only a regular file of the size it was read at is rewritten, and never through a link.
TEST(RewriteInPlace, OtherFilesAreLeftAlone) {
    struct row {
        int line;
        std::function<void()> make;
    } rows[] = {
        {__LINE__, [] {}},                                  // no file
        {__LINE__, [] { writeFile("file", "a\nb\nx\n"); }}, // changed since it was read
        {__LINE__, [] { writeFile("file", "a\n"); }},       // shorter too
        {__LINE__, [] { std::filesystem::create_directory("file"); }},
        {__LINE__, [] { ASSERT_EQ(mkfifo("file", 0600), 0); }},
        {__LINE__, [] { std::filesystem::create_symlink("target", "file"); }},
        {__LINE__, [] { std::filesystem::create_symlink("/dev/null", "file"); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const scratchDir dir;
        const workingDirectory inside(dir.path);
        writeFile("target", "a\nb\n");
        r.make();
        const std::string before = standing("file");
        EXPECT_FALSE(rewriteInPlace("file", "a\nb\n", "a\nb\nc\n"));
        EXPECT_EQ(standing("file"), before);
        EXPECT_EQ(fileBytes("target"), "a\nb\n");
    }
}

// Under a file-size limit, with the signal that would kill the game ignored as the game does.
TEST(RewriteInPlace, FailedWriteLeavesTheOldBytes) {
    struct row {
        int line;
        std::string before, after;
        rlim_t limit;
    } rows[] = {
        {__LINE__, "level/pack1/a\nlevel/pack1/b\n", "level/pack1/a\nlevel/pack1/b\nlevel/c\n",
         30}, // two bytes of the new line fit
        {__LINE__, "level/pack1/a\nlevel/pack1/b\n", "level/pack1/a\nlevel/pack1/b\nlevel/c\n",
         10},                                 // the old file is already past the limit
        {__LINE__, "abcdef", "abcXYZ123", 7}, // old bytes overwritten before the failure
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const scratchDir dir;
        const workingDirectory inside(dir.path);
        writeFile("file", r.before);
        childRun run = runInChild([&r] {
            ignoreFileSizeSignal();
            rlimit size{r.limit, r.limit};
            setrlimit(RLIMIT_FSIZE, &size);
            return std::string(rewriteInPlace("file", r.before, r.after) ? "rewritten" : "failed");
        });
        ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
        EXPECT_EQ(run.output, "failed");
        EXPECT_EQ(fileBytes("file"), r.before);
    }
}

} // namespace
