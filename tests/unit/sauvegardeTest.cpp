// The progress file: line rules, exact matching, and rewrites that never lose the old record.
#include "sauvegarde.hpp"

#include "checkedFile.hpp"
#include "sauvegardeScratch.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

const std::string saveFile = "sav/terminatedLevel.sav";
const std::string message = "fichier de sauvegarde inexistant";

std::vector<std::string> listed() {
    return {sauvegarde::levelList.begin(), sauvegarde::levelList.end()};
}

// The C string an action threw, or a note that it threw nothing.
template <class Action> std::string thrown(Action action) {
    try {
        action();
    } catch (const char* text) {
        return text;
    }
    return "<nothing thrown>";
}

// What sav/ holds beside the lock that copies of the game take to record a win.
std::vector<std::string> savEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("sav")) {
        if (entry.path() != recordLock) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

class Sauvegarde : public ::testing::Test {
protected:
    void SetUp() override { sauvegarde::levelList.clear(); }
    void TearDown() override { sauvegarde::levelList.clear(); }

    // Starts with sav/ holding a progress file of these bytes.
    void saved(const std::string& bytes) {
        std::filesystem::create_directory("sav");
        writeFile(saveFile, bytes);
    }

    scratchDir dir;
    workingDirectory inside{dir.path};
};

TEST_F(Sauvegarde, InitReadsEveryLineAsItStands) {
    struct row {
        int line;
        std::string file;
        std::vector<std::string> entries;
    } rows[] = {
        {__LINE__, "level/pack1/a\nlevel/pack1/b\n", {"level/pack1/a", "level/pack1/b"}},
        {__LINE__, "level/pack1/a\nlevel/pack1/b", {"level/pack1/a", "level/pack1/b"}},
        {__LINE__, "", {}},
        {__LINE__, "\n", {""}},
        {__LINE__, "\n\n", {"", ""}},
        {__LINE__, "level/pack1/a\n\nlevel/pack1/b\n", {"level/pack1/a", "", "level/pack1/b"}},
        {__LINE__, "level/pack1/a\r\nlevel/pack1/b\r\n", {"level/pack1/a\r", "level/pack1/b\r"}},
        {__LINE__, " level/pack1/a\t\n", {" level/pack1/a\t"}},
        {__LINE__, "level/pack1/a\nlevel/pack1/a\n", {"level/pack1/a", "level/pack1/a"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        saved(r.file);
        sauvegarde::levelList = {"stale entry from an earlier read"};
        sauvegarde::init();
        EXPECT_EQ(listed(), r.entries);
    }
}

TEST_F(Sauvegarde, IsTerminatedWantsTheSameBytes) {
    saved("level/pack1/a\n\nlevel/pack1/b\r\nlevel/pack1/b");
    sauvegarde::init();
    struct row {
        int line;
        std::string path;
        bool terminated;
    } rows[] = {
        {__LINE__, "level/pack1/b", true},
        {__LINE__, "level/pack1/a", true},
        {__LINE__, "", true},
        {__LINE__, "level/pack1/b\r", true},
        {__LINE__, "level/pack1/c", false},
        {__LINE__, "level/pack1/b/", false},
        {__LINE__, "LEVEL/pack1/b", false},
        {__LINE__, "level/pack1/", false},
        {__LINE__, "level/pack1/bb", false},
        {__LINE__, " level/pack1/a", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(sauvegarde::isTerminated(r.path), r.terminated);
    }
}

TEST_F(Sauvegarde, KnownPathLeavesTheFileAlone) {
    // No line feed at the end: a rewrite would add one.
    saved("level/pack1/a\nlevel/pack1/b");
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, saveFile.c_str(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(stat(saveFile.c_str(), &before), 0);
    sauvegarde::init();

    sauvegarde::terminate("level/pack1/a");

    struct stat after {};
    ASSERT_EQ(stat(saveFile.c_str(), &after), 0);
    EXPECT_EQ(fileBytes(saveFile), "level/pack1/a\nlevel/pack1/b");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(listed(), (std::vector<std::string>{"level/pack1/a", "level/pack1/b"}));
    EXPECT_EQ(savEntries(), std::vector<std::string>{"terminatedLevel.sav"});
}

TEST_F(Sauvegarde, NewPathRewritesTheWholeList) {
    struct row {
        int line;
        std::string file;
        std::vector<std::string> solved;
        std::string written;
    } rows[] = {
        {__LINE__,
         "level/pack1/a\nlevel/pack1/b\n",
         {"level/pack1/c"},
         "level/pack1/a\nlevel/pack1/b\nlevel/pack1/c\n"},
        {__LINE__,
         "level/pack1/a\nlevel/pack1/b",
         {"level/pack1/c"},
         "level/pack1/a\nlevel/pack1/b\nlevel/pack1/c\n"},
        {__LINE__,
         "level/pack1/a\n\nlevel/pack1/b\n",
         {"level/pack1/c"},
         "level/pack1/a\n\nlevel/pack1/b\nlevel/pack1/c\n"},
        {__LINE__, "level/pack1/a\r\n", {"level/pack1/c"}, "level/pack1/a\r\nlevel/pack1/c\n"},
        {__LINE__, "", {"level/pack1/c"}, "level/pack1/c\n"},
        // Recorded in order, each once, on top of what was read.
        {__LINE__,
         "level/pack1/a\n",
         {"level/pack2/z", "level/pack1/c", "level/pack2/z", "level/pack1/a"},
         "level/pack1/a\nlevel/pack2/z\nlevel/pack1/c\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        saved(r.file);
        sauvegarde::init();
        for (const std::string& path : r.solved) {
            sauvegarde::terminate(path);
        }
        EXPECT_EQ(fileBytes(saveFile), r.written);
        sauvegarde::init();
        std::string reread;
        for (const std::string& entry : sauvegarde::levelList) {
            reread += entry + "\n";
        }
        EXPECT_EQ(reread, r.written);
        EXPECT_EQ(savEntries(), std::vector<std::string>{"terminatedLevel.sav"});
    }
}

TEST_F(Sauvegarde, FirstRecordCreatesTheFile) {
    std::filesystem::create_directory("sav");
    EXPECT_EQ(thrown([] { sauvegarde::init(); }), message);
    sauvegarde::terminate("level/pack1/a");
    EXPECT_EQ(fileBytes(saveFile), "level/pack1/a\n");
}

TEST_F(Sauvegarde, RewrittenFileHasTheUsualMode) {
    struct row {
        int line;
        mode_t umask, mode;
    } rows[] = {
        {__LINE__, 022, 0644},
        {__LINE__, 027, 0640},
        {__LINE__, 0, 0644},
        {__LINE__, 077, 0600},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        saved("level/pack1/a\n");
        ASSERT_EQ(chmod(saveFile.c_str(), 0600), 0);
        sauvegarde::init();
        mode_t previous = umask(r.umask);
        sauvegarde::terminate("level/pack1/b" + std::to_string(r.line));
        umask(previous);
        struct stat written {};
        ASSERT_EQ(stat(saveFile.c_str(), &written), 0);
        EXPECT_EQ(written.st_mode & 07777, r.mode);
    }
}

TEST_F(Sauvegarde, InitWithoutFileThrowsAndForgetsEverything) {
    struct row {
        int line;
        bool savDirectory;
    } rows[] = {
        {__LINE__, false},
        {__LINE__, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::filesystem::remove_all("sav");
        if (r.savDirectory) {
            std::filesystem::create_directory("sav");
        }
        sauvegarde::levelList = {"level/pack1/a"};
        EXPECT_EQ(thrown([] { sauvegarde::init(); }), message);
        EXPECT_TRUE(sauvegarde::levelList.empty());
        EXPECT_FALSE(sauvegarde::isTerminated("level/pack1/a"));
    }
}

// Failures that root cannot bypass: the record cannot be written, nothing on disk changes,
// and the list still counts the level as solved.
TEST_F(Sauvegarde, FailedRecordChangesNothingOnDisk) {
    struct row {
        int line;
        std::function<void()> prepare;
    } rows[] = {
        {__LINE__, [] {}}, // no sav/ at all
        {__LINE__, [] { writeFile("sav", "a file where sav/ should be\n"); }},
        {__LINE__,
         [] {
             std::filesystem::create_directories(saveFile);
             writeFile(saveFile + "/inside", "level/pack1/a\n");
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::filesystem::remove_all("sav");
        r.prepare();
        sauvegarde::levelList = {"level/pack1/a"};
        auto before = treeSnapshot();

        EXPECT_EQ(thrown([] { sauvegarde::terminate("level/pack1/b"); }), message);

        EXPECT_EQ(treeSnapshot(), before);
        EXPECT_EQ(listed(), (std::vector<std::string>{"level/pack1/a", "level/pack1/b"}));
    }
}

// A record that cannot be read whole is no list, and a win leaves it in place: it is not the
// game's to replace, and the player may want it kept. None of these waits for a writer or reads
// for ever.
TEST_F(Sauvegarde, RecordThatCannotBeReadWholeIsNoListAndStays) {
    struct row {
        int line;
        std::function<void()> make;
    } rows[] = {
        {__LINE__, [] { ASSERT_EQ(mkfifo(saveFile.c_str(), 0600), 0); }},
        {__LINE__, [] { std::filesystem::create_symlink("/dev/zero", saveFile); }},
        {__LINE__, [] { std::filesystem::create_symlink("terminatedLevel.sav", saveFile); }},
        {__LINE__,
         [] {
             writeFile(saveFile, "level/pack1/a\n");
             std::filesystem::resize_file(saveFile, sauvegarde::maxFileBytes + 1);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::filesystem::remove_all("sav");
        std::filesystem::create_directory("sav");
        r.make();
        struct stat before {};
        ASSERT_EQ(lstat(saveFile.c_str(), &before), 0);
        sauvegarde::levelList = {"level/pack1/old"};

        EXPECT_EQ(thrown([] { sauvegarde::init(); }), message);
        EXPECT_TRUE(sauvegarde::levelList.empty());
        EXPECT_EQ(thrown([] { sauvegarde::terminate("level/pack1/b"); }), message);
        EXPECT_EQ(listed(), std::vector<std::string>{"level/pack1/b"});

        struct stat after {};
        ASSERT_EQ(lstat(saveFile.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

TEST_F(Sauvegarde, RecordAtItsBoundIsReadWhole) {
    saved(std::string(sauvegarde::maxFileBytes - 1, 'a') + "\n");
    sauvegarde::init();
    ASSERT_EQ(sauvegarde::levelList.size(), 1u);
    EXPECT_EQ(sauvegarde::levelList.front().size(), sauvegarde::maxFileBytes - 1);
}

// Another copy of the game records wins in the same file between this copy's reading and its
// win: the win is added to what is there now, and nothing the other wrote is lost.
TEST_F(Sauvegarde, RecordAddsToWhatAnotherCopyWrote) {
    struct row {
        int line;
        std::string other; // the file as the other copy left it
        std::string solved;
        std::string record;
    } rows[] = {
        {__LINE__, "level/pack1/a\nlevel/pack1/x\n", "level/pack1/b",
         "level/pack1/a\nlevel/pack1/x\nlevel/pack1/b\n"},
        // The other removed the file: the player started afresh.
        {__LINE__, "", "level/pack1/b", "level/pack1/b\n"},
        // The other recorded this very level: the file stays as the other wrote it.
        {__LINE__, "level/pack1/a\nlevel/pack1/b", "level/pack1/b", "level/pack1/a\nlevel/pack1/b"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        saved("level/pack1/a\n");
        sauvegarde::init();
        if (r.other.empty())
            std::filesystem::remove(saveFile);
        else
            writeFile(saveFile, r.other);
        sauvegarde::terminate(r.solved);
        EXPECT_EQ(fileBytes(saveFile), r.record);
        // The list is the record as it stands, as the next reading will find it.
        std::vector<std::string> expected = listed();
        sauvegarde::init();
        EXPECT_EQ(listed(), expected);
        EXPECT_TRUE(sauvegarde::isTerminated(r.solved));
    }
}

// While another copy holds the record's lock, a win waits for it before reading the record.
TEST_F(Sauvegarde, RecordWaitsForTheOtherCopysLock) {
    saved("level/pack1/a\n");
    sauvegarde::init();
    const int other = open(recordLock.c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    std::thread winner([] { sauvegarde::terminate("level/pack1/b"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // What the other copy writes while it holds the lock is there when the win reads.
    writeFile(saveFile, "level/pack1/a\nlevel/pack1/x\n");
    close(other);
    winner.join();
    EXPECT_EQ(fileBytes(saveFile), "level/pack1/a\nlevel/pack1/x\nlevel/pack1/b\n");
}

// The lock of another copy of the game, taken on an open file of its own as that copy would.
class otherCopysLock {
public:
    otherCopysLock() : fd(open(recordLock.c_str(), O_RDONLY | O_CREAT, 0644)) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
    }
    otherCopysLock(const otherCopysLock&) = delete;
    otherCopysLock& operator=(const otherCopysLock&) = delete;
    ~otherCopysLock() { release(); }

    void release() {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

private:
    int fd;
};

// A copy of the game stopped with Ctrl-Z while it records keeps the lock for good: a win tries
// it each frame without waiting, and records anyway once it has waited its patience or the player
// will not wait. Each try is made at a time on a made-up clock, the other copy's lock held or let
// go; the other copy wrote to the record before the first try.
TEST_F(Sauvegarde, WinWaitsForAHeldLockNoLongerThanItsPatience) {
    struct attempt {
        float waited;
        bool hurry, held, done;
    };
    struct row {
        int line;
        std::vector<attempt> attempts;
    } rows[] = {
        {__LINE__, {{0.f, false, false, true}}},
        // Former bugs: the game froze in the lock, its window dead, until the other copy went on.
        {__LINE__,
         {{0.f, false, true, false},
          {0.5f, false, true, false},
          {sauvegarde::lockPatience - 0.001f, false, true, false},
          {sauvegarde::lockPatience, false, true, true}}},
        {__LINE__, {{3.f, false, true, true}}},
        // The player asks to leave while the win waits.
        {__LINE__, {{0.f, false, true, false}, {0.2f, true, true, true}}},
        {__LINE__, {{0.f, true, true, true}}},
        // The other copy lets its lock go.
        {__LINE__, {{0.f, false, true, false}, {0.3f, false, false, true}}},
    };
    const std::string other = "level/pack1/a\nlevel/pack1/x\n";
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        saved("level/pack1/a\n");
        sauvegarde::init();
        writeFile(saveFile, other);
        otherCopysLock lock;
        for (const attempt& a : r.attempts) {
            SCOPED_TRACE(a.waited);
            if (!a.held)
                lock.release();
            EXPECT_EQ(sauvegarde::tryTerminate("level/pack1/b", a.waited, a.hurry), a.done);
            EXPECT_EQ(fileBytes(saveFile), a.done ? other + "level/pack1/b\n" : other);
            EXPECT_EQ(sauvegarde::isTerminated("level/pack1/b"), a.done);
        }
        EXPECT_EQ(listed(),
                  (std::vector<std::string>{"level/pack1/a", "level/pack1/x", "level/pack1/b"}));
        EXPECT_EQ(savEntries(), std::vector<std::string>{"terminatedLevel.sav"});
    }
}

// Held for good, the lock holds a win up for its patience, and no longer.
TEST_F(Sauvegarde, RecordWaitsOutAHeldLock) {
    saved("level/pack1/a\n");
    sauvegarde::init();
    otherCopysLock lock;
    const auto start = std::chrono::steady_clock::now();
    sauvegarde::terminate("level/pack1/b");
    const std::chrono::duration<float> took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took.count(), sauvegarde::lockPatience);
    EXPECT_LT(took.count(), 2 * sauvegarde::lockPatience);
    EXPECT_EQ(fileBytes(saveFile), "level/pack1/a\nlevel/pack1/b\n");
}

// A lock that cannot be made or taken is no reason to wait: the win is recorded at once, and a
// link in the lock's place leads to no file made elsewhere.
TEST_F(Sauvegarde, WinGoesOnWithoutALock) {
    struct row {
        int line;
        std::function<void()> make;
    } rows[] = {
        {__LINE__, [] { std::filesystem::create_directory(recordLock); }},
        {__LINE__, [] { ASSERT_EQ(mkfifo(recordLock.c_str(), 0600), 0); }},
        {__LINE__, [] { std::filesystem::create_symlink("../elsewhere", recordLock); }},
        {__LINE__, [] { std::filesystem::create_symlink(recordLock, recordLock); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::filesystem::remove_all("sav");
        saved("level/pack1/a\n");
        r.make();
        sauvegarde::init();
        EXPECT_TRUE(sauvegarde::tryTerminate("level/pack1/b", 0.f, false));
        EXPECT_EQ(fileBytes(saveFile), "level/pack1/a\nlevel/pack1/b\n");
        EXPECT_FALSE(std::filesystem::exists("elsewhere"));
    }
}

// A sav/ the player cannot write in, with a record they can: the record is rewritten in place,
// with the lock when there is one already. Run by a child that has given up root, which writes
// everywhere.
TEST_F(Sauvegarde, ReadOnlySavRecordsInPlace) {
    const std::string old = "level/pack1/a\nlevel/pack1/b";
    struct row {
        int line;
        bool lockMade;     // by an earlier copy, before sav/ was made read-only
        mode_t recordMode; // 0: no record
        std::string link;  // the record is a link to this file, which holds the old list
        rlim_t sizeLimit;
        std::string thrown, record;
    } rows[] = {
        {__LINE__, false, 0644, "", RLIM_INFINITY, message, old},
        {__LINE__, false, 0, "", RLIM_INFINITY, message, ""},
        // Never written through a link, even one the player may write through.
        {__LINE__, false, 0666, "elsewhere", RLIM_INFINITY, message, old},
        // A failed write leaves the old record whole.
        {__LINE__, false, 0666, "", 30, message, old},
        {__LINE__, false, 0666, "", 10, message, old},
        // Former bugs: no new file could be made beside the record, and the win was lost.
        {__LINE__, false, 0666, "", RLIM_INFINITY, "", old + "\nlevel/pack1/c\n"},
        {__LINE__, true, 0666, "", RLIM_INFINITY, "", old + "\nlevel/pack1/c\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::filesystem::remove_all("sav");
        std::filesystem::remove("elsewhere");
        std::filesystem::create_directory("sav");
        if (r.recordMode != 0) {
            const std::string written = r.link.empty() ? saveFile : r.link;
            writeFile(written, old);
            ASSERT_EQ(chmod(written.c_str(), r.recordMode), 0);
            if (!r.link.empty())
                std::filesystem::create_symlink("../" + r.link, saveFile);
        }
        if (r.lockMade)
            writeFile(recordLock, "");
        ASSERT_EQ(chmod("sav", 0555), 0);
        childRun run = runInChild([&r] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                return std::string("cannot give up root");
            ignoreFileSizeSignal();
            rlimit size{r.sizeLimit, r.sizeLimit};
            setrlimit(RLIMIT_FSIZE, &size);
            try {
                sauvegarde::init();
            } catch (const char*) {
            }
            std::string got = thrown([] { sauvegarde::terminate("level/pack1/c"); });
            return (got == "<nothing thrown>" ? "" : got) +
                   (sauvegarde::isTerminated("level/pack1/c") ? "" : " / lost");
        });
        ASSERT_EQ(chmod("sav", 0755), 0);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
        EXPECT_EQ(run.output, r.thrown);
        EXPECT_EQ(fileBytes(r.link.empty() ? saveFile : r.link), r.record);
        std::vector<std::string> expected;
        if (r.recordMode != 0)
            expected.push_back("terminatedLevel.sav");
        EXPECT_EQ(savEntries(), expected);
        EXPECT_EQ(std::filesystem::exists(recordLock), r.lockMade);
    }
}

// Lowers the largest file the process may write, so that the record breaks off part way.
void limitFileSize(rlim_t bytes) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    rlimit size{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &size);
}

const std::string oldRecord = "level/pack1/a\nlevel/pack1/b\n";

TEST_F(Sauvegarde, WriteErrorKeepsTheOldFile) {
    saved(oldRecord);
    auto before = treeSnapshot();
    childRun run = runInChild([] {
        sauvegarde::init();
        signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead
        limitFileSize(10);
        std::string got = thrown([] { sauvegarde::terminate("level/pack1/c"); });
        return got + (sauvegarde::isTerminated("level/pack1/c") ? " / kept" : " / lost");
    });
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.output, message + " / kept");
    EXPECT_EQ(treeSnapshot(), before);
}

TEST_F(Sauvegarde, CrashWhileWritingLosesNothing) {
    saved(oldRecord);
    childRun run = runInChild([] {
        sauvegarde::init();
        limitFileSize(10); // the kernel kills the process at the write that crosses it
        sauvegarde::terminate("level/pack1/c");
        return std::string("not killed");
    });
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status << " " << run.output;
    EXPECT_EQ(WTERMSIG(run.status), SIGXFSZ);
    // The killed run left its half-written list behind, beside the untouched record.
    std::vector<std::string> left = savEntries();
    ASSERT_EQ(left.size(), 2u);
    std::string partial = left[0] == "terminatedLevel.sav" ? left[1] : left[0];
    EXPECT_EQ(fileBytes("sav/" + partial), "level/pack");
    EXPECT_EQ(fileBytes(saveFile), oldRecord);

    sauvegarde::init();
    EXPECT_EQ(listed(), (std::vector<std::string>{"level/pack1/a", "level/pack1/b"}));
    sauvegarde::terminate("level/pack1/c");
    EXPECT_EQ(fileBytes(saveFile), oldRecord + "level/pack1/c\n");
}

} // namespace
