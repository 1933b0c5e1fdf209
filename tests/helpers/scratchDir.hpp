// Scratch directories for the tests, the benchmarks and the fuzz targets, and the working
// directory moved for a while.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

// A fresh directory under the system's temporary directory, removed with everything in it at
// the end. Its name has no dot, which the game's catalogue would skip. Every user may read it and
// pass through it, so a child that gave up root can work below it. Throws std::runtime_error
// when none can be made.
class scratchDir {
public:
    scratchDir() : path(made()) {}
    ~scratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    scratchDir(const scratchDir&) = delete;
    scratchDir& operator=(const scratchDir&) = delete;

    // The path of `relative` inside it.
    std::string operator/(const std::string& relative) const { return path + "/" + relative; }

    // Writes the file at `relative`, making the directories on its way. Throws
    // std::runtime_error naming the file when it cannot be written.
    void write(const std::string& relative, std::string_view bytes) const {
        const std::filesystem::path file = *this / relative;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            throw std::runtime_error(file.string() + ": cannot be written");
    }

    const std::string path;

private:
    static std::string made() {
        std::string name = (std::filesystem::temp_directory_path() / "quarn-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch directory in " +
                                     std::filesystem::temp_directory_path().string());
        namespace fs = std::filesystem;
        fs::permissions(name, fs::perms::all ^ fs::perms::group_write ^ fs::perms::others_write);
        return name;
    }
};

// The working directory for the guard's lifetime, then the one before.
class workingDirectory {
public:
    explicit workingDirectory(const std::filesystem::path& path)
        : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~workingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
    }
    workingDirectory(const workingDirectory&) = delete;
    workingDirectory& operator=(const workingDirectory&) = delete;

private:
    std::filesystem::path previous;
};
