// The document reader against pugixml and tinyxml2 reading the same level-like files into their
// own trees: time, throughput, and the heap each tree holds once read. Built twice: with the C
// library's allocator, and with the game's (mimalloc), which then serves all three.
#include "scratchDir.hpp"
#include "xml.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#ifdef QUARN_MIMALLOC
#include <mimalloc.h>
#endif
#include <pugixml.hpp>
#include <stdlib.h>
#include <string>
#include <tinyxml2.h>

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

// The files, written once for the run and removed at exit, by size in MB.
class levelFiles {
public:
    const std::string& path(int megabytes) {
        auto found = paths.find(megabytes);
        if (found != paths.end())
            return found->second;
        std::string file = root / ("level" + std::to_string(megabytes) + ".xml");
        std::ofstream(file, std::ios::binary)
            << levelText(static_cast<std::size_t>(megabytes) << 20);
        return paths[megabytes] = file;
    }

private:
    scratchDir root;
    std::map<int, std::string> paths;
};

levelFiles& files() {
    static levelFiles made;
    return made;
}

#ifdef QUARN_MIMALLOC
// The blocks in use in mimalloc's heap, counted area by area.
bool addArea(const mi_heap_t*, const mi_heap_area_t* area, void*, std::size_t, void* sum) {
    *static_cast<std::size_t*>(sum) += area->used * area->block_size;
    return true;
}
#endif

std::size_t heapInUse() {
#ifdef QUARN_MIMALLOC
    std::size_t used = 0;
    mi_heap_visit_blocks(mi_heap_get_default(), false, addArea, &used);
    return used;
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// glibc keeps freed small blocks aside and sorts them out at the next large request: after a
// tree is destroyed, that work waits for whoever asks next. Between level loads the game makes
// many large requests (pictures, textures), so a load meets a settled heap: this makes one.
void settleHeap() {
    void* large = std::malloc(1 << 12);
    benchmark::DoNotOptimize(large);
    std::free(large);
}

// Each tree is read into a settled heap. With `timeFree`, the timing takes in destroying the tree
// and the sorting out it leaves to the next read; without, the read alone. Reports the file's
// bytes per second and the heap the tree holds, measured on a read before the timed ones (asking
// the allocator rearranges its free lists).
template <class tree, class reader>
void measure(benchmark::State& state, reader read, std::size_t (*elements)(const tree&)) {
    const bool timeFree = state.range(1) != 0;
    const std::string& path = files().path(static_cast<int>(state.range(0)));
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    const std::size_t before = heapInUse();
    auto document = std::make_unique<tree>();
    read(*document, path);
    state.counters["heapMB"] = static_cast<double>(heapInUse() - before) / (1 << 20);
    state.counters["elements"] = static_cast<double>(elements(*document));
    document.reset();
    settleHeap();
    for (auto _ : state) {
        document = std::make_unique<tree>();
        read(*document, path);
        if (timeFree) {
            document.reset();
            settleHeap();
        } else {
            state.PauseTiming();
            document.reset();
            settleHeap();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
}

std::size_t countItems(const xml::item& element) {
    std::size_t count = 0;
    for (const xml::item& child : element.subItemList)
        count += 1 + countItems(child);
    return count;
}

std::size_t countNodes(const pugi::xml_node& node) {
    std::size_t count = 0;
    for (pugi::xml_node child : node.children())
        count += 1 + countNodes(child);
    return count;
}

std::size_t countElements(const tinyxml2::XMLNode& node) {
    std::size_t count = 0;
    for (const tinyxml2::XMLElement* child = node.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        count += 1 + countElements(*child);
    return count;
}

void BM_quarnReader(benchmark::State& state) {
    measure<xml::item>(
        state, [](xml::item& document, const std::string& path) { document.load(path); },
        countItems);
}

// No reader: the tree of the file built by copying its first block as many times as the file
// has blocks, from the cache, with the same elements, attributes and long names. What building
// and destroying this document model costs, whatever reads the file.
void BM_quarnModelAlone(benchmark::State& state) {
    xml::item file;
    file.load(files().path(static_cast<int>(state.range(0))));
    xml::item header, block;
    header.name = file.name;
    std::size_t blocks = 0;
    for (const xml::item& element : file.subItemList) {
        if (element.name != "block")
            header.subItemList.push_back(element);
        else if (blocks++ == 0)
            block = element;
    }
    file = xml::item();
    measure<xml::item>(
        state,
        [&](xml::item& document, const std::string&) {
            document = header;
            for (std::size_t i = 0; i < blocks; ++i)
                document.subItemList.push_back(block);
        },
        countItems);
}

void BM_pugixml(benchmark::State& state) {
    measure<pugi::xml_document>(
        state,
        [&state](pugi::xml_document& document, const std::string& path) {
            if (!document.load_file(path.c_str()))
                state.SkipWithError("pugixml refused the file");
        },
        [](const pugi::xml_document& document) { return countNodes(document); });
}

void BM_tinyxml2(benchmark::State& state) {
    measure<tinyxml2::XMLDocument>(
        state,
        [&state](tinyxml2::XMLDocument& document, const std::string& path) {
            if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
                state.SkipWithError("tinyxml2 refused the file");
        },
        [](const tinyxml2::XMLDocument& document) { return countElements(document); });
}

// File size in MB, and whether destroying the tree is timed.
void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"MB", "free"})->Args({1, 0})->Args({10, 0})->Args({1, 1})->Args({10, 1});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_quarnReader)->Apply(sizes);
BENCHMARK(BM_quarnModelAlone)->Apply(sizes);
BENCHMARK(BM_pugixml)->Apply(sizes);
BENCHMARK(BM_tinyxml2)->Apply(sizes);

} // namespace
