// Throughput of the document reader on a large generated level description.
#include "xml.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>

namespace {

// A level-like file of about the given size: a board, pictures, then blocks of squares with
// their target cells, indented one tab per level as a level designer writes them.
std::string levelText(std::size_t bytes) {
    std::string text = "<plateau sizex=\"32\" sizey=\"32\" casex=\"200\" casey=\"200\"/>\n"
                       "<background src=\"background.png\"/>\n"
                       "<foreground src=\"foreground.png\"/>\n"
                       "<winEffect predefined=\"cursorWave\"/>\n";
    for (int block = 0; text.size() < bytes; ++block) {
        text += "<block type=\"movable\" direction=\"multi\" solidity=\"0\">\n";
        for (int square = 0; square < 4; ++square) {
            const std::string x = std::to_string(block % 200), y = std::to_string(square);
            text += "\t<carre x=\"" + x + "\" y=\"" + y + "\">\n\t\t<possibleEndPosition x=\"" + x +
                    "\" y=\"" + std::to_string(square + 1) + "\"/>\n\t</carre>\n";
        }
        text += "</block>\n";
    }
    return text;
}

void loadLevel(benchmark::State& state) {
    char pattern[] = "/tmp/quarnXmlBenchXXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string path = std::string(pattern) + "/level.xml";
    const std::string text = levelText(static_cast<std::size_t>(state.range(0)) << 20);
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        xml::item document;
        document.load(path);
        benchmark::DoNotOptimize(document.subItemList.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    std::filesystem::remove_all(pattern);
}
BENCHMARK(loadLevel)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
