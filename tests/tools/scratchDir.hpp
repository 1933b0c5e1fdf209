// A directory of its own for a test, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class scratchDir {
public:
    scratchDir() {
        char pattern[] = "/tmp/quarn-tools-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~scratchDir() { std::filesystem::remove_all(path); }
    std::string path;
};
