// File helpers and forked runs for the progress and catalogue tests, and their scratch
// directories.
#pragma once

#include "fileBytes.hpp"
#include "scratchDir.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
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
            tree[path] = entry.is_directory() ? "dir" : "file:" + fileBytes(path);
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
