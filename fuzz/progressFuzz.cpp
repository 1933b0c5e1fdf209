// Fuzz target: the progress file read as the game reads it, then one record written over it.
#include "sauvegarde.hpp"
#include "scratchDir.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>

namespace {

// The entries a file of these bytes holds: its lines, the last one also without a line feed.
std::list<std::string> linesOf(const std::string& bytes) {
    std::list<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void expect(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made at the first input, removed at a normal exit. It is the working directory only while
    // an input runs: libFuzzer reads its corpus through relative paths.
    static const scratchDir scratch;
    scratch.write("sav/terminatedLevel.sav", {reinterpret_cast<const char*>(data), size});
    const workingDirectory inside(scratch.path);
    std::list<std::string> lines = linesOf(std::string(reinterpret_cast<const char*>(data), size));
    sauvegarde::init();
    expect(sauvegarde::levelList == lines, "the list is not the file's lines");

    const std::string solved = "level/fuzz/solved";
    sauvegarde::terminate(solved);
    if (std::find(lines.begin(), lines.end(), solved) == lines.end())
        lines.push_back(solved);
    sauvegarde::init();
    expect(sauvegarde::levelList == lines, "a record does not read back as the list it wrote");
    return 0;
}
