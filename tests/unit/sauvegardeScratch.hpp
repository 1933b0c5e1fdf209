// Scratch working directories, file helpers and forked runs for the progress and catalogue tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Makes a fresh temporary directory the working directory for its lifetime, then goes back
// and removes it. The directory is open to every user, so a child that gave up root can work
// in it.
class scratchDir {
public:
    scratchDir() : previous(std::filesystem::current_path()) {
        std::string name = (std::filesystem::temp_directory_path() / "quarnTest.XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch directory";
            return;
        }
        root = name;
        std::filesystem::permissions(root, std::filesystem::perms::all ^
                                               std::filesystem::perms::group_write ^
                                               std::filesystem::perms::others_write);
        std::filesystem::current_path(root);
    }
    scratchDir(const scratchDir&) = delete;
    scratchDir& operator=(const scratchDir&) = delete;
    ~scratchDir() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        if (!root.empty()) {
            std::filesystem::remove_all(root, ignored);
        }
    }

private:
    std::filesystem::path previous;
    std::filesystem::path root;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The empty file that copies of the game lock to record a win, one at a time.
const std::string recordLock = "sav/terminatedLevel.sav.lock";

// Everything below the working directory but the record's lock: each path with "dir" or its
// file's bytes. Two equal snapshots mean nothing was created, removed or rewritten with other
// content.
inline std::map<std::string, std::string> treeSnapshot() {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        std::string path = entry.path().string();
        if (path != "./" + recordLock) {
            tree[path] = entry.is_directory() ? "dir" : "file:" + readFile(path);
        }
    }
    return tree;
}

struct childRun {
    int status;         // as waitpid gives it
    std::string output; // what the body returned, when it returned
};

// Runs body in a forked child, so that it may be killed or change process-wide limits and
// identities without touching the test process.
inline childRun runInChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "cannot make a pipe";
        return {-1, ""};
    }
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        int code = 0;
        try {
            std::string out = body();
            if (write(pipeEnds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
                code = 2;
            }
        } catch (...) {
            code = 3;
        }
        _exit(code);
    }
    close(pipeEnds[1]);
    childRun run{-1, ""};
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    if (child < 0 || waitpid(child, &run.status, 0) != child) {
        ADD_FAILURE() << "cannot run a child process";
    }
    return run;
}
