// A directory of its own for a test, removed with everything in it at the end, and the text of
// a file.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
