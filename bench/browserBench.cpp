// Opening a visit of the level browser with 60 packs of 8 levels: the time to its first frame
// and the memory the visit holds, beside a visit of a window with nothing in it. Needs a display;
// run one benchmark a process (--benchmark_filter) for the first visit's figures.
#include "explorer.hpp"
#include "scratchDir.hpp"

#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int packCount = 60;
const int levelsPerPack = 8;

// A run directory of the game's own pictures and font, and 60 packs whose covers and snapshots
// are the shipped ones in turn; it is the working directory while it lives.
class browserTree {
public:
    browserTree() {
        const fs::path root = scratch.path;
        const fs::path run = QUARN_RUN_DIR;
        fs::copy(run / "img", root / "img");
        fs::copy(run / "font", root / "font");
        fs::create_directories(root / "sav");
        std::ofstream(root / "sav/terminatedLevel.sav") << "";
        // The shipped packs' covers and their levels' snapshots, whatever they are named.
        std::vector<fs::path> covers, snapshots;
        for (const fs::directory_entry& pack :
             fs::directory_iterator(fs::path(QUARN_SOURCE_DIR) / "data/level")) {
            if (fs::exists(pack.path() / "cover.png"))
                covers.push_back(pack.path() / "cover.png");
            if (pack.is_directory()) {
                for (const fs::directory_entry& level : fs::directory_iterator(pack.path())) {
                    if (fs::exists(level.path() / "snapshot.png"))
                        snapshots.push_back(level.path() / "snapshot.png");
                }
            }
        }
        if (covers.empty() || snapshots.empty())
            return;
        const char* names[] = {"Basics", "Puzzles",     "Parking lots", "Long corridors of crates",
                               "Rails",  "Ghost blocks"};
        for (int p = 0; p < packCount; p++) {
            const fs::path pack =
                root / "level" / (std::to_string(10 + p) + " " + names[p % std::size(names)]);
            for (int l = 0; l < levelsPerPack; l++) {
                const fs::path level = pack / (std::to_string(l + 1) + " Level");
                fs::create_directories(level);
                fs::copy_file(snapshots[(p * levelsPerPack + l) % snapshots.size()],
                              level / "snapshot.png");
                std::ofstream(level / "level.xml") << "<plateau/>\n";
            }
            fs::copy_file(covers[p % covers.size()], pack / "cover.png");
        }
    }

private:
    scratchDir scratch;
    workingDirectory inside{scratch.path};
};

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// What a visit does before and in its first frame, in the order `explore` does it; the scene and
// the logic live on in `visit` as long as the visit would.
struct openedVisit {
    explicit openedVisit(gameWindow& window) {
        flushEvent(window);
        openCentred(window, 640, 480, "Quarn", sf::Style::Resize | sf::Style::Close);
        catalogue = std::make_unique<levelFolder>();
        scene = std::make_unique<explorerScene>(*catalogue);
        logic = std::make_unique<explorerLogic>(explorerPacks(*catalogue), 0);
        logic->step(readFrameInput(window));
        scene->draw(window, *logic);
        window.display();
        glFinish();
    }

    std::unique_ptr<levelFolder> catalogue;
    std::unique_ptr<explorerScene> scene;
    std::unique_ptr<explorerLogic> logic;
};

// The least a visit costs here: opening the window and showing an empty frame.
struct emptyVisit {
    explicit emptyVisit(gameWindow& window) {
        flushEvent(window);
        openCentred(window, 640, 480, "Quarn", sf::Style::Resize | sf::Style::Close);
        window.clear(sf::Color(0, 0, 0, 255));
        window.display();
        glFinish();
    }
};

// The first visit of a process also loads what stays loaded (fonts, the GL driver): it is timed
// once, in a process whose first benchmark this is, and reported beside the later visits with
// the memory the process holds after it.
template <class visit> void measureVisits(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    browserTree tree;
    static gameWindow window;
    static double firstMs = -1, residentBefore = 0, residentAfter = 0;
    if (firstMs < 0) {
        residentBefore = residentMegabytes();
        auto start = std::chrono::steady_clock::now();
        visit opened(window);
        firstMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        residentAfter = residentMegabytes();
    }
    for (auto _ : state) {
        auto opened = std::make_unique<visit>(window);
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
    state.counters["firstMs"] = firstMs;
    state.counters["startMB"] = residentBefore;
    state.counters["residentMB"] = residentAfter;
}

void BM_browserFirstFrame(benchmark::State& state) {
    measureVisits<openedVisit>(state);
}
BENCHMARK(BM_browserFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_emptyWindowFirstFrame(benchmark::State& state) {
    measureVisits<emptyVisit>(state);
}
BENCHMARK(BM_emptyWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// One frame of a visit at rest, against a frame that is only cleared: the steady cost of the
// screen, unpaced, each frame waited for.
template <class drawFrame> void measureFrames(benchmark::State& state, drawFrame frame) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    browserTree tree;
    static gameWindow window;
    openedVisit visit(window);
    frameInput still;
    still.pointerX = -100;
    still.pointerY = -100;
    still.windowWidth = 640;
    still.windowHeight = 480;
    // The strip glides back to the first pack before it rests.
    for (int i = 0; i < 150; i++)
        visit.logic->step(still);
    const double before = processSeconds();
    for (auto _ : state) {
        frame(visit, window, still);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    // Every thread's time, the driver's drawing threads included.
    state.counters["processCpuMs"] =
        1000 * (processSeconds() - before) / static_cast<double>(state.iterations());
}

void BM_browserRestingFrame(benchmark::State& state) {
    measureFrames(state, [](openedVisit& visit, gameWindow& window, const frameInput& still) {
        visit.logic->step(still);
        visit.scene->draw(window, *visit.logic);
        window.display();
    });
}
BENCHMARK(BM_browserRestingFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_clearedFrame(benchmark::State& state) {
    measureFrames(state, [](openedVisit&, gameWindow& window, const frameInput&) {
        window.clear(sf::Color(0, 0, 0, 255));
        window.display();
    });
}
BENCHMARK(BM_clearedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_copiedFrame(benchmark::State& state) {
    sf::Texture copy;
    copy.create(640, 480);
    sf::Sprite sprite(copy);
    measureFrames(state, [&](openedVisit&, gameWindow& window, const frameInput&) {
        window.draw(sprite);
        window.display();
    });
}
BENCHMARK(BM_copiedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The catalogue alone: listing the packs and decoding their covers.
void BM_catalogue(benchmark::State& state) {
    browserTree tree;
    for (auto _ : state) {
        levelFolder catalogue;
        benchmark::DoNotOptimize(catalogue.packs.size());
    }
}
BENCHMARK(BM_catalogue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
