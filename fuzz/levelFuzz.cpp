// Fuzz target: a level description loaded as the game loads it, then a few frames of play.
#include "niveau.hpp"
#include "scratchDir.hpp"

#include <SFML/System/Err.hpp>
#include <ostream>
#include <streambuf>

namespace {

const char* const levelDir = "level/fuzz/one";

// Holds the last movable block, drags it right, down, far up and left and out of the window,
// then lets go: pushes, snapping and the solution test on whatever the level holds.
void playSome(niveau& level) {
    const carre* held = nullptr;
    for (const block& b : level.blocks) {
        if (b.movable && !b.carres.empty())
            held = &b.carres.front();
    }
    if (held == nullptr)
        return;
    const int x = held->x + held->width / 2, y = held->y + held->height / 2;
    struct point {
        int x, y;
        bool down;
    } script[] = {{x, y, true},           {x + 40, y, true},  {x + 40, y + 40, true},
                  {x - 60, y - 60, true}, {-500, 9000, true}, {-500, 9000, false}};
    std::ostream nowhere(nullptr);
    for (const point& p : script) {
        frameInput input;
        input.mouseDown = p.down;
        input.pointerX = p.x;
        input.pointerY = p.y;
        input.windowWidth = level.casex * level.sizex;
        input.windowHeight = level.casey * level.sizey;
        level.play(input, nowhere);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made at the first input, removed at a normal exit. The input is written into a file, as
    // the game reads files, so the whole way from the disk to the tree is fuzzed.
    static const scratchDir scratch;
    // Pictures named by the level are mostly missing: that is no error, and SFML's report of
    // each would drown the fuzzer's own output.
    sf::err().rdbuf(nullptr);
    const std::string dir = scratch / levelDir;
    scratch.write(std::string(levelDir) + "/level.xml",
                  {reinterpret_cast<const char*>(data), size});
    niveau level;
    try {
        level.load(dir);
    } catch (const char*) {
        return 0; // the game reports these and stops
    }
    playSome(level);
    return 0;
}
