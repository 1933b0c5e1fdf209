// The browser over large catalogues, one measurement a process (the first visit of a process is
// the one timed). Needs a display.
//
//     catalogueBench first PACKS LEVELS [covers]   first frame in ms and resident MB after it
//     catalogueBench frames LEVELS                 one pack: frames per second while the pointer
//                                                  sweeps the rows, then a 150 ms click
//
// With `covers`, every pack gets one of the shipped covers in turn; without, none has a cover.
#include "explorer.hpp"
#include "scratchDir.hpp"

#include <SFML/OpenGL.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A run directory of the game's pictures and font and `packs` packs of `levels` levels each,
// the working directory while it lives.
class catalogueTree {
public:
    catalogueTree(int packs, int levels, bool covers) {
        const fs::path root = scratch.path;
        const fs::path run = QUARN_RUN_DIR;
        fs::copy(run / "img", root / "img");
        fs::copy(run / "font", root / "font");
        std::vector<fs::path> shipped;
        for (const fs::directory_entry& pack : fs::directory_iterator(run / "level")) {
            if (fs::exists(pack.path() / "cover.png"))
                shipped.push_back(pack.path() / "cover.png");
        }
        for (int p = 0; p < packs; p++) {
            char name[32];
            std::snprintf(name, sizeof name, "pack %05d", p);
            const fs::path pack = root / "level" / name;
            for (int l = 0; l < levels; l++) {
                std::snprintf(name, sizeof name, "level %06d", l);
                fs::create_directories(pack / name);
            }
            if (covers && !shipped.empty())
                fs::copy_file(shipped[p % shipped.size()], pack / "cover.png");
        }
    }

private:
    scratchDir scratch;
    workingDirectory inside{scratch.path};
};

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// What a visit does up to its first frame on screen, in the order `explore` does it.
int firstFrame(int packs, int levels, bool covers) {
    catalogueTree tree(packs, levels, covers);
    gameWindow window;
    const auto start = std::chrono::steady_clock::now();
    flushEvent(window);
    openCentred(window, 640, 480, "Quarn", sf::Style::Resize | sf::Style::Close);
    levelFolder catalogue;
    explorerScene scene(catalogue);
    explorerLogic logic(explorerPacks(catalogue), 0);
    logic.step(readFrameInput(window));
    scene.show(window, logic);
    glFinish();
    std::printf("%d packs of %d levels%s: first frame %.1f ms, resident %.1f MB\n", packs, levels,
                covers ? ", covers" : "", msSince(start), residentMegabytes());
    return 0;
}

// The visit's own loop with the pointer sweeping down and up the rows, which redraws every frame,
// then a real visit clicked by xdotool holding the button 150 ms.
int frames(int levels) {
    catalogueTree tree(1, levels, false);
    gameWindow window;
    openCentred(window, 640, 480, "Quarn", sf::Style::Resize | sf::Style::Close);
    levelFolder catalogue;
    explorerScene scene(catalogue);
    explorerLogic logic(explorerPacks(catalogue), 0);
    sf::Clock clock;
    const int count = 150;
    double worst = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < count; frame++) {
        const auto frameStart = std::chrono::steady_clock::now();
        frameInput input = readFrameInput(window);
        input.pointerX = 100;
        input.pointerY = 255 + (frame * 7) % 220;
        input.mouseDown = false;
        logic.step(input);
        if (const std::string* file = logic.snapshotToLoad())
            scene.loadSnapshot(*file);
        scene.show(window, logic);
        glFinish();
        worst = std::max(worst, msSince(frameStart));
        paceFrame(clock);
    }
    const double fps = 1000.0 * count / msSince(start);
    window.close();

    FILE* player = popen("(id=$(xdotool search --sync --name '^Quarn$' | head -n 1); sleep 1; "
                         "xdotool mousemove --window $id 100 295; sleep 0.3; xdotool mousedown 1; "
                         "sleep 0.15; xdotool mouseup 1; sleep 3; "
                         "xdotool keydown Escape; sleep 0.1; xdotool keyup Escape) >/dev/null 2>&1",
                         "r");
    std::string path;
    int n = 0;
    const bool chosen = explore(path, window, n);
    if (player)
        pclose(player);
    std::printf("one pack of %d levels: %.1f frames per second, worst frame %.1f ms; "
                "150 ms click %s%s\n",
                levels, fps, worst, chosen ? "taken: " : "missed", path.c_str());
    return chosen ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no display: run under Xvfb\n");
        return 2;
    }
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "first" && argc > 3)
        return firstFrame(std::atoi(argv[2]), std::atoi(argv[3]),
                          argc > 4 && std::string(argv[4]) == "covers");
    if (what == "frames" && argc > 2)
        return frames(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: catalogueBench first PACKS LEVELS [covers] | frames LEVELS\n");
    return 2;
}
