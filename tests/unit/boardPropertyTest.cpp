// Random levels played with random pointer scripts, checked after every frame for what the board
// must always keep. The seeds are fixed: a failure names its seed and frame, and replays.
#include "niveau.hpp"
#include "pointerInput.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The sanitizers slow the board down about sevenfold: the first seeds only.
#if defined(__SANITIZE_ADDRESS__)
const unsigned levelCount = 2000;
#else
const unsigned levelCount = 5000;
#endif

// std::mt19937 gives the same numbers everywhere; the library's distributions need not.
class randomSource {
public:
    explicit randomSource(unsigned seed) : engine(seed) {}
    int between(int low, int high) {
        return low + static_cast<int>(engine() % static_cast<unsigned>(high - low + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::mt19937 engine;
};

// A random level of blocks of every kind, each a random walk of cells. Unless `overlapping`,
// no block starts on a cell of a block it collides with; blocks of one non-zero solidity may.
void randomLevel(randomSource& r, niveau& level, bool overlapping) {
    const int sizes[] = {6, 8, 16, 32};
    level.sizex = sizes[r.between(0, 3)];
    level.sizey = r.chance(70) ? level.sizex : sizes[r.between(0, 3)];
    level.casex = r.between(3, 12);
    level.casey = r.between(3, 12);
    // The solidities of the blocks on each cell.
    std::vector<std::vector<int>> standing(static_cast<size_t>(level.casex * level.casey));
    auto cellOf = [&](int x, int y) -> std::vector<int>& {
        return standing[static_cast<size_t>(y * level.casex + x)];
    };
    auto canTake = [&](int x, int y, int solidity) {
        if (x < 0 || y < 0 || x >= level.casex || y >= level.casey)
            return false;
        if (overlapping)
            return true;
        for (int other : cellOf(x, y)) {
            if (solidity == 0 || other != solidity)
                return false;
        }
        return true;
    };
    auto add = [&](block& b, const std::vector<std::pair<int, int>>& cells) {
        for (auto [x, y] : cells) {
            carre c(x * level.sizex, y * level.sizey, level.sizex, level.sizey);
            b.addCarre(c);
            cellOf(x, y).push_back(b.solidity);
        }
        level.blocks.push_back(b);
    };

    // Walls around the board, or none: then blocks can be dragged off it.
    if (r.chance(60)) {
        block walls;
        walls.setMovable(false);
        std::vector<std::pair<int, int>> ring;
        for (int x = 0; x < level.casex; x++) {
            for (int y = 0; y < level.casey; y++) {
                if (x == 0 || y == 0 || x == level.casex - 1 || y == level.casey - 1)
                    ring.push_back({x, y});
            }
        }
        add(walls, ring);
    }
    const int count = r.between(1, 14);
    for (int n = 0; n < count; n++) {
        block b;
        int kind = r.between(0, 9);
        b.setMovable(kind != 6 && kind != 7);
        b.setDirection(kind == 8 ? 1 : kind == 9 ? 2 : 0);
        b.setSolidity(r.chance(25) ? r.between(1, 2) : 0);
        std::vector<std::pair<int, int>> cells;
        int x = r.between(0, level.casex - 1), y = r.between(0, level.casey - 1);
        const int length = r.between(1, 5);
        for (int tries = 0; tries < 20 && static_cast<int>(cells.size()) < length; tries++) {
            bool taken = false;
            for (auto cell : cells)
                taken = taken || cell == std::pair(x, y);
            if (!taken && canTake(x, y, b.solidity))
                cells.push_back({x, y});
            // The walk goes on from a cell of the shape, so the squares stay together.
            if (!cells.empty()) {
                auto from = cells[static_cast<size_t>(r.between(0, int(cells.size()) - 1))];
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                const int* step = steps[r.between(0, 3)];
                x = from.first + step[0];
                y = from.second + step[1];
            } else {
                x = r.between(0, level.casex - 1);
                y = r.between(0, level.casey - 1);
            }
        }
        if (!cells.empty())
            add(b, cells);
    }
}

// The place of every square, block by block.
using places = std::vector<std::vector<std::pair<int, int>>>;

places placesOf(niveau& level) {
    places all;
    for (block& b : level.blocks) {
        auto& squares = all.emplace_back();
        for (carre& c : b.carres)
            squares.push_back({c.x, c.y});
    }
    return all;
}

size_t indexOf(niveau& level, const block* b) {
    size_t i = 0;
    for (block& each : level.blocks) {
        if (&each == b)
            return i;
        i++;
    }
    return i;
}

// Pointer gestures made as the run goes, so that presses can aim at blocks where they stand:
// a press (mostly on a movable block), drags across the window and out of it, a release.
class pointerScript {
public:
    pointerScript(randomSource& r, niveau& level) : r(r), level(level) {
        boardWidth = level.casex * level.sizex;
        boardHeight = level.casey * level.sizey;
        // The player may have stretched the window.
        bool stretched = r.chance(30);
        windowWidth = stretched ? r.between(boardWidth / 2 + 1, boardWidth * 2) : boardWidth;
        windowHeight = stretched ? r.between(boardHeight / 2 + 1, boardHeight * 2) : boardHeight;
    }

    frameInput next() {
        if (pending.empty())
            gesture();
        frameInput input = pending.front();
        pending.erase(pending.begin());
        return input;
    }

private:
    void gesture() {
        aimPress();
        push(true);
        for (int segment = r.between(1, 4); segment > 0; segment--) {
            int toX, toY;
            if (r.chance(25)) { // out of the window, up to far away
                toX = r.between(-3 * windowWidth, 4 * windowWidth);
                toY = r.between(-3 * windowHeight, 4 * windowHeight);
            } else {
                toX = r.between(-10, windowWidth + 10);
                toY = r.between(-10, windowHeight + 10);
            }
            glide(toX, toY, r.between(1, 8));
        }
        for (int still = r.between(0, 3); still > 0; still--)
            push(true);
        push(false);
        for (int idle = r.between(0, 2); idle > 0; idle--)
            push(false);
    }

    // The pointer goes, button up, over a square of a movable block, or anywhere.
    void aimPress() {
        std::vector<const carre*> grips;
        for (const block& b : level.blocks) {
            for (const carre& c : b.carres) {
                if (b.movable)
                    grips.push_back(&c);
            }
        }
        if (!grips.empty() && r.chance(80)) {
            const carre& c = *grips[static_cast<size_t>(r.between(0, int(grips.size()) - 1))];
            x = windowPixel(c.x + r.between(1, c.width - 1), boardWidth, windowWidth);
            y = windowPixel(c.y + r.between(1, c.height - 1), boardHeight, windowHeight);
        } else {
            x = r.between(-20, windowWidth + 20);
            y = r.between(-20, windowHeight + 20);
        }
        push(false);
    }

    static int windowPixel(int boardPixel, int boardSide, int windowSide) {
        return static_cast<int>(static_cast<long long>(boardPixel) * windowSide / boardSide);
    }

    void glide(int toX, int toY, int frames) {
        const int fromX = x, fromY = y;
        for (int f = 1; f <= frames; f++) {
            x = fromX + (toX - fromX) * f / frames;
            y = fromY + (toY - fromY) * f / frames;
            push(true);
        }
    }

    void push(bool down) { pending.push_back(pointerAt(x, y, down, windowWidth, windowHeight)); }

    randomSource& r;
    niveau& level;
    int boardWidth, boardHeight, windowWidth, windowHeight;
    int x = 0, y = 0;
    std::vector<frameInput> pending;
};

int floorMod(int value, int cell) {
    int m = value % cell;
    return m < 0 ? m + cell : m;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// What one frame may have done to the blocks. `held` is the block held when the frame began
// (the number of blocks when none was). Empty when all is well.
std::string frameFaults(niveau& level, const places& before, const places& after, size_t held,
                        bool released, bool overlapping) {
    std::ostringstream fault;
    const int heldX = held < after.size() ? after[held][0].first - before[held][0].first : 0;
    const int heldY = held < after.size() ? after[held][0].second - before[held][0].second : 0;
    if (!released && std::abs(heldX) + std::abs(heldY) > 26)
        fault << "the held block went " << heldX << "," << heldY << " in one frame; ";
    size_t i = 0;
    for (block& b : level.blocks) {
        const int dx = after[i][0].first - before[i][0].first;
        const int dy = after[i][0].second - before[i][0].second;
        // A block moves as one.
        for (size_t s = 0; s < after[i].size(); s++) {
            if (after[i][s].first - before[i][s].first != dx ||
                after[i][s].second - before[i][s].second != dy)
                fault << "block " << i << " came apart; ";
        }
        if ((dx != 0 || dy != 0) && !b.movable)
            fault << "fixed block " << i << " moved; ";
        if (released) {
            // Every square snaps onto the nearest cell boundary.
            for (const auto& [x, y] : after[i]) {
                if (floorMod(x, level.sizex) != 0 || floorMod(y, level.sizey) != 0)
                    fault << "block " << i << " stands off the grid after the release; ";
            }
            if (2 * std::abs(dx) > level.sizex || 2 * std::abs(dy) > level.sizey)
                fault << "block " << i << " snapped by " << dx << "," << dy << "; ";
        } else {
            // A failed attempt is taken back whole: what moves was pushed by the held block,
            // in its direction and no farther than it, along the axes its rule allows.
            if (dx != 0 && (sign(dx) != sign(heldX) || std::abs(dx) > std::abs(heldX)))
                fault << "block " << i << " went " << dx << " across, the held one " << heldX
                      << "; ";
            if (dy != 0 && (sign(dy) != sign(heldY) || std::abs(dy) > std::abs(heldY)))
                fault << "block " << i << " went " << dy << " down, the held one " << heldY << "; ";
            if ((b.direction == 1 && dy != 0) || (b.direction == 2 && dx != 0))
                fault << "block " << i << " of direction " << b.direction << " went " << dx << ","
                      << dy << "; ";
        }
        i++;
    }
    if (!overlapping) {
        i = 0;
        for (auto a = level.blocks.begin(); a != level.blocks.end(); ++a, ++i) {
            size_t j = i + 1;
            for (auto b = std::next(a); b != level.blocks.end(); ++b, ++j) {
                if (isCollision(*a, *b))
                    fault << "blocks " << i << " and " << j << " overlap; ";
            }
        }
    }
    return fault.str();
}

// Kills the test program (SIGALRM) if the guard still stands after that many seconds.
class alarmGuard {
public:
    explicit alarmGuard(unsigned seconds) { alarm(seconds); }
    alarmGuard(const alarmGuard&) = delete;
    alarmGuard& operator=(const alarmGuard&) = delete;
    ~alarmGuard() { alarm(0); }
};

struct runCounts {
    int frames = 0, dragFrames = 0, releases = 0, pushes = 0, offBoard = 0;
};

// Plays one random level for `frameCount` frames; the first fault found, with where it was.
std::string playRandomLevel(unsigned seed, bool overlapping, int frameCount, runCounts& counts) {
    randomSource r(seed);
    niveau level;
    randomLevel(r, level, overlapping);
    pointerScript script(r, level);
    std::ostream nowhere(nullptr);
    places before = placesOf(level);
    for (int f = 0; f < frameCount; f++) {
        const bool wasDragging = level.dragging;
        const size_t held = wasDragging ? indexOf(level, level.selected) : level.blocks.size();
        level.play(script.next(), nowhere);
        places after = placesOf(level);
        const bool released = wasDragging && !level.dragging;
        std::string fault = wasDragging
                                ? frameFaults(level, before, after, held, released, overlapping)
                                : (before == after ? "" : "blocks moved while none was held; ");
        if (!fault.empty()) {
            std::ostringstream where;
            where << "seed " << seed << ", frame " << f << " of a " << level.casex << "x"
                  << level.casey << " board of " << level.sizex << "x" << level.sizey
                  << " cells: " << fault;
            return where.str();
        }
        counts.frames++;
        counts.dragFrames += wasDragging && !released;
        counts.releases += released;
        int moved = 0;
        for (size_t i = 0; i < after.size(); i++) {
            moved += after[i] != before[i];
            for (auto [x, y] : after[i])
                counts.offBoard += x < 0 || y < 0 || x >= level.casex * level.sizex ||
                                   y >= level.casey * level.sizey;
        }
        counts.pushes += !released && moved > 1;
        before = std::move(after);
    }
    return "";
}

TEST(BoardProperty, RandomLevelsKeepTheirBlocksApartWholeAndOnTheGrid) {
    runCounts counts;
    int failures = 0;
    for (unsigned seed = 1; seed <= levelCount && failures < 5; seed++) {
        std::string fault = playRandomLevel(seed, false, 200, counts);
        if (!fault.empty()) {
            ADD_FAILURE() << fault;
            failures++;
        }
    }
    // The scripts must hold, push, release and leave the board often, or they prove little.
    EXPECT_GT(counts.dragFrames, counts.frames / 3);
    EXPECT_GT(counts.releases, static_cast<int>(levelCount) * 5);
    EXPECT_GT(counts.pushes, counts.dragFrames / 50);
    EXPECT_GT(counts.offBoard, 0);
}

// Colliding blocks placed on one another may push each other without end in a naive push:
// every frame must still end, and the blocks keep the rules that do not need them apart.
TEST(BoardProperty, LevelsStartingWithOverlapsEndEveryFrame) {
    // A frame that never ends would stall the run: the alarm ends it as a failure instead.
    const alarmGuard deadline(120);
    runCounts counts;
    int failures = 0;
    for (unsigned seed = 1; seed <= levelCount / 2 && failures < 5; seed++) {
        std::string fault = playRandomLevel(seed, true, 150, counts);
        if (!fault.empty()) {
            ADD_FAILURE() << fault;
            failures++;
        }
    }
    EXPECT_GT(counts.dragFrames, counts.frames / 3);
    EXPECT_GT(counts.pushes, counts.dragFrames / 20);
}

} // namespace
