// A private working directory for a fuzz target, and writing an input into a file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

// Made at the first input and removed at a normal exit. The inputs are written into files there,
// as the game reads files, so the whole way from the disk to the tree is fuzzed. It never stays
// the working directory between inputs: libFuzzer reads its corpus through relative paths.
class fuzzScratch {
public:
    explicit fuzzScratch(std::initializer_list<const char*> subdirectories) {
        std::string name = (std::filesystem::temp_directory_path() / "quarnFuzz.XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        root = name;
        for (const char* sub : subdirectories)
            std::filesystem::create_directories(root / sub);
    }
    fuzzScratch(const fuzzScratch&) = delete;
    fuzzScratch& operator=(const fuzzScratch&) = delete;
    ~fuzzScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string operator/(const char* relative) const { return (root / relative).string(); }

    // The scratch directory as the working directory for the guard's lifetime.
    class inside {
    public:
        explicit inside(const fuzzScratch& scratch) : previous(std::filesystem::current_path()) {
            std::filesystem::current_path(scratch.root);
        }
        inside(const inside&) = delete;
        inside& operator=(const inside&) = delete;
        ~inside() { std::filesystem::current_path(previous); }

    private:
        std::filesystem::path previous;
    };

private:
    std::filesystem::path root;
};

inline void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) {
        std::perror(path.c_str());
        std::abort();
    }
}
