// Positions of a board's movable blocks packed into integers, and the moves between them: one
// step or one drag, forwards or backwards, under the game's pushing rules or the classic rules.
// The search and the generator share it.
#pragma once

#include "cellBoard.hpp"
#include "memoryBudget.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Right, left, down, up: the opposite of a direction is the one with its last bit flipped.
const cell directions[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Cells some movable block may stand on fit in this many: beyond, the board is not searched.
const int mostRegionCells = 4096;

// Movable blocks alike in everything the rules and the targets look at, stored as one.
struct kind {
    int direction = 0; // 0 any, 1 horizontal only, 2 vertical only
    int solidity = 0;
    int group = 0;                          // solidity group: 0 collides with every block
    std::vector<cell> shape;                // from the anchor, the top square furthest left
    std::vector<std::vector<cell>> targets; // by square of `shape`, sorted; empty: anywhere
    std::vector<std::size_t> members;       // the board's pieces of this kind, in board order
    std::vector<int> domain;                // region cells where the anchor fits on the walls
    std::vector<int> domainOf;              // by region cell: index in `domain`, or -1
    std::vector<int> next;                  // by domain index * 4 + direction: index, or -1
    std::vector<char> good;                 // by domain index: every square on a target
    // By domain index: the block alone on the walls can reach a place where it is good.
    std::vector<char> useful;
    bool hasTargets = false;
    int first = 0; // its slots are first .. first + members.size() - 1
    int bits = 0;  // width of one slot's field in a key
};

// The board as the engine sees it, whatever the width of its bitboards. The region is the
// smallest rectangle holding every cell not covered by a wall that every block collides with;
// a region cell is numbered row by row from its top-left corner.
struct layout {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int regionWidth = 0;
    int regionHeight = 0;
    std::vector<kind> kinds; // the largest blocks first
    std::vector<int> slotKind;
    std::vector<std::size_t> slotPiece;
    std::vector<cell> firstOffset;    // the piece's first square from its anchor
    std::vector<std::uint16_t> start; // by slot: the pieces' places, domain indices
    std::vector<int> slotWord;        // where a slot's field lies in a key
    std::vector<int> slotShift;
    int words = 1;
    int groups = 1;
    bool fixedGood = true; // every fixed block stands on its targets

    int regionCells() const { return regionWidth * regionHeight; }
    int slots() const { return static_cast<int>(slotKind.size()); }
    cell boardCell(int regionCell) const {
        return {left + regionCell % regionWidth, top + regionCell / regionWidth};
    }
    // The region cell of a board cell, or -1.
    int regionCell(cell c) const;
    cell anchorCell(int slot, std::uint16_t at) const {
        return boardCell(kinds[slotKind[slot]].domain[at]);
    }
    // The cell of the slot's piece's first square (as the level lists it).
    cell firstSquare(int slot, std::uint16_t at) const {
        const cell a = anchorCell(slot, at);
        return {a.x + firstOffset[slot].x, a.y + firstOffset[slot].y};
    }
};

// A movable piece's kind without its places: the shape from its anchor with each square's
// targets, in reading order.
kind describe(const piece& p);

// Builds the layout of a searchable board (searchProblem empty). Empty text, or why the board
// cannot be searched.
std::string makeLayout(const cellBoard& board, layout& l);

// A key's words side by side with `words` per key; keys compare word by word.
inline bool keyLess(const std::uint64_t* a, const std::uint64_t* b, int words) {
    for (int w = 0; w < words; ++w)
        if (a[w] != b[w])
            return a[w] < b[w];
    return false;
}
inline bool keyEqual(const std::uint64_t* a, const std::uint64_t* b, int words) {
    for (int w = 0; w < words; ++w)
        if (a[w] != b[w])
            return false;
    return true;
}
inline std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}
// Spread by the multiplication of Fibonacci hashing, whose top bits the tables use.
inline std::uint64_t keyHash(const std::uint64_t* k, int words) {
    std::uint64_t h = k[0];
    for (int w = 1; w < words; ++w)
        h = mix(h) ^ k[w];
    return h * 0x9e3779b97f4a7c15ULL;
}

// An open-addressing set of keys that holds the keys themselves, and the order they were added
// in (a search's queue) as their entries' numbers: a key already seen costs one look into the
// set, a new one a word of the set and half a word of the order. A key's first word never has
// its top bit set (makeLayout leaves it free), which marks a free entry.
class keyTable {
public:
    keyTable(int words, memoryBudget& budget)
        : words(words), order(budgetAllocator<std::uint32_t>(budget)),
          set(budgetAllocator<std::uint64_t>(budget)), old(budgetAllocator<std::uint64_t>(budget)),
          budget(budget) {}

    std::size_t size() const { return order.size(); }
    // The key added i-th; moved when the set grows.
    const std::uint64_t* at(std::size_t i) const {
        return set.data() + static_cast<std::size_t>(order[i]) * words;
    }

    // Whether the key is new; a new key is added at the end. Throws std::bad_alloc, as the
    // memory budget does, once the set's next growth would not fit in the budget (the new key
    // is kept: the search reports it among the positions it reached). Inlined into the
    // searches, where the compiler kept it out of line: a call for every key they reach.
    __attribute__((always_inline)) bool insert(const std::uint64_t* key) {
        if (size() >= fullAt)
            grow();
        if (words == 1) {
            // Most keys fit a word: the same, without the loops over words.
            const std::uint64_t k = key[0];
            for (std::size_t i = home(k * 0x9e3779b97f4a7c15ULL);; i = next(i)) {
                const std::uint64_t e = set[i];
                if (e == k)
                    return false;
                if (e == free) {
                    set[i] = k;
                    order.push_back(static_cast<std::uint32_t>(i));
                    affordGrowth();
                    return true;
                }
            }
        }
        std::uint64_t* e = slot(key);
        if (e[0] != free)
            return false;
        std::copy(key, key + words, e);
        order.push_back(static_cast<std::uint32_t>((e - set.data()) / words));
        affordGrowth();
        return true;
    }

    bool contains(const std::uint64_t* key) const { return entries != 0 && slot(key)[0] != free; }

    // Empties the table, in time proportional to what it holds when that is little.
    void clear() {
        if (8 * size() < entries)
            for (std::uint32_t n : order)
                set[static_cast<std::size_t>(n) * words] = free;
        else
            std::fill(set.begin(), set.end(), free);
        order.clear();
    }

private:
    static constexpr std::uint64_t free = ~std::uint64_t(0);

    // Where a key of that hash is first looked for: its hash's fraction of the entries.
    std::size_t home(std::uint64_t hash) const {
        __extension__ using wide = unsigned __int128;
        return static_cast<std::size_t>((static_cast<wide>(hash) * entries) >> 64);
    }
    std::size_t next(std::size_t i) const { return i + 1 == entries ? 0 : i + 1; }

    // The entry holding the key, or the free entry where it would go.
    std::uint64_t* slot(const std::uint64_t* key) const {
        std::uint64_t* base = const_cast<std::uint64_t*>(set.data());
        for (std::size_t i = home(keyHash(key, words));; i = next(i)) {
            std::uint64_t* e = base + i * words;
            if (e[0] == free || keyEqual(e, key, words))
                return e;
        }
    }

    void affordGrowth() const {
        if (!budget.affords(growthBytes))
            throw std::bad_alloc();
    }

    // Half as many entries again: the set holds 8 / 0.7 to 8 / 0.47 bytes a one-word key, where
    // doubling would let it fall to 8 / 0.35.
    std::size_t grown() const { return std::max<std::size_t>(64, entries + entries / 2); }

    // The keys moved into the grown set in the order they came, which the order follows. Out of
    // line, so that the rest of insert is inlined into the searches.
    __attribute__((noinline)) void grow() {
        const std::size_t bigger = grown();
        if (bigger > (std::size_t(1) << 32))
            throw std::bad_alloc();
        old.swap(set);
        set.assign(bigger * words, free);
        entries = bigger;
        // Grown again once more than 70 % full.
        fullAt = 7 * entries / 10;
        growthBytes = grown() * words * sizeof(std::uint64_t);
        for (std::uint32_t& n : order) {
            const std::uint64_t* key = old.data() + static_cast<std::size_t>(n) * words;
            if (words == 1) {
                // Keys are all different: the first free entry from its home is its place.
                std::size_t i = home(key[0] * 0x9e3779b97f4a7c15ULL);
                while (set[i] != free)
                    i = next(i);
                set[i] = key[0];
                n = static_cast<std::uint32_t>(i);
                continue;
            }
            std::uint64_t* e = slot(key);
            std::copy(key, key + words, e);
            n = static_cast<std::uint32_t>((e - set.data()) / words);
        }
        old.clear();
        old.shrink_to_fit();
    }

    int words;
    std::size_t entries = 0;
    std::size_t fullAt = 0; // the size from which a new key grows the set first
    std::size_t growthBytes = 0;
    budgetVector<std::uint32_t> order;
    budgetVector<std::uint64_t> set;
    budgetVector<std::uint64_t> old; // the set before it grew, while its keys move
    const memoryBudget& budget;
};

// A set of cells as bits, region cell i in bit i % 64 of word i / 64.
template <int N> struct bits {
    std::uint64_t w[N] = {};

    bits operator&(const bits& o) const {
        bits r;
        for (int i = 0; i < N; ++i)
            r.w[i] = w[i] & o.w[i];
        return r;
    }
    bits operator|(const bits& o) const {
        bits r;
        for (int i = 0; i < N; ++i)
            r.w[i] = w[i] | o.w[i];
        return r;
    }
    bits operator~() const {
        bits r;
        for (int i = 0; i < N; ++i)
            r.w[i] = ~w[i];
        return r;
    }
    bits& operator|=(const bits& o) {
        for (int i = 0; i < N; ++i)
            w[i] |= o.w[i];
        return *this;
    }
    bool any() const {
        std::uint64_t a = 0;
        for (int i = 0; i < N; ++i)
            a |= w[i];
        return a != 0;
    }
    bool meets(const bits& o) const {
        std::uint64_t a = 0;
        for (int i = 0; i < N; ++i)
            a |= w[i] & o.w[i];
        return a != 0;
    }
    bool operator==(const bits& o) const {
        for (int i = 0; i < N; ++i)
            if (w[i] != o.w[i])
                return false;
        return true;
    }
    // The cells from cell i on.
    int countFrom(int i) const {
        int n = 0;
        for (int k = i >> 6; k < N; ++k)
            n += __builtin_popcountll(k == i >> 6 ? w[k] >> (i & 63) << (i & 63) : w[k]);
        return n;
    }
    void set(int i) { w[i >> 6] |= std::uint64_t(1) << (i & 63); }
    void reset(int i) { w[i >> 6] &= ~(std::uint64_t(1) << (i & 63)); }
    // Bit i of the result is bit i - k of this one.
    bits up(int k) const {
        bits r;
        if constexpr (N == 1) {
            r.w[0] = k < 64 ? w[0] << k : 0;
            return r;
        }
        const int q = k >> 6, s = k & 63;
        for (int i = N - 1; i >= q; --i) {
            r.w[i] = w[i - q] << s;
            if (s != 0 && i - q - 1 >= 0)
                r.w[i] |= w[i - q - 1] >> (64 - s);
        }
        return r;
    }
    // Bit i of the result is bit i + k of this one.
    bits down(int k) const {
        bits r;
        if constexpr (N == 1) {
            r.w[0] = k < 64 ? w[0] >> k : 0;
            return r;
        }
        const int q = k >> 6, s = k & 63;
        for (int i = 0; i + q < N; ++i) {
            r.w[i] = w[i + q] >> s;
            if (s != 0 && i + q + 1 < N)
                r.w[i] |= w[i + q + 1] << (64 - s);
        }
        return r;
    }
    template <class F> void forEach(F f) const {
        for (int i = 0; i < N; ++i)
            for (std::uint64_t x = w[i]; x != 0; x &= x - 1)
                f(i * 64 + __builtin_ctzll(x));
    }
    // f on each cell in order while it returns true; false when it stopped.
    template <class F> bool forEachWhile(F f) const {
        for (int i = 0; i < N; ++i)
            for (std::uint64_t x = w[i]; x != 0; x &= x - 1)
                if (!f(i * 64 + __builtin_ctzll(x)))
                    return false;
        return true;
    }
};

// The moves of one board's positions, with bitboards of N words. A position is a domain index
// (std::uint16_t) a slot; a key packs them, the slots of one kind sorted when canonical. Moves
// are handed to a callback f(held, direction, places, key, goal, slot): the places keep each
// slot's identity, the key is canonical, goal tells whether every block stands on its targets,
// slot is the held block's slot in the key; a callback returns false to stop the walk, which then
// returns false. Not for use from two
// threads: it keeps its working space.
template <int N> class space {
public:
    using board = bits<N>;

    // One position with the cells its blocks cover.
    struct state {
        std::vector<std::uint16_t> at;
        std::vector<board> mask; // by slot
        board all;
        std::vector<board> group;       // by solidity group (0 unused)
        std::vector<std::uint64_t> key; // canonical
        int good = 0;                   // slots on their targets
        bool sorted = false;            // each kind's slots in order, as a canonical key holds them
        // By region cell: the slot covering it, when pushes are searched and every block
        // collides with every other (only cells that blocks cover are meaningful); made when
        // first asked for.
        mutable std::vector<std::uint16_t> owner;
        mutable bool ownerMade = false;
    };

    space(const layout& l, bool classic, memoryBudget& budget)
        : lay(l), classic(classic), slotCount(l.slots()), inner(l.words, budget) {
        const int cells = l.regionCells();
        for (int c = 0; c < cells; ++c) {
            valid.set(c);
            if (c % l.regionWidth != 0)
                notLeft.set(c);
            if (c % l.regionWidth != l.regionWidth - 1)
                notRight.set(c);
        }
        for (const kind& k : l.kinds) {
            std::vector<board> m(k.domain.size());
            board anchors;
            std::vector<int> offsets;
            for (cell o : k.shape)
                offsets.push_back(o.y * l.regionWidth + o.x);
            for (std::size_t i = 0; i < k.domain.size(); ++i) {
                for (int o : offsets)
                    m[i].set(k.domain[i] + o);
                anchors.set(k.domain[i]);
            }
            // The cells a step covers that the block did not; every cell where it cannot step,
            // which meets the block's own. Only the classic rules' kinds that cannot do without
            // it have one: it holds four boards a place.
            std::vector<board> front;
            if (classic && !oneCellFronts(k)) {
                front.assign(4 * k.domain.size(), ~board());
                for (std::size_t i = 0; i < k.domain.size(); ++i)
                    for (int d = 0; d < 4; ++d)
                        if (const int to = k.next[4 * i + d]; to >= 0)
                            front[4 * i + d] = m[to] & ~m[i];
            }
            masks.push_back(m);
            fronts.push_back(std::move(front));
            anchorBits.push_back(anchors);
            shapeOffsets.push_back(offsets);
        }
        for (int s = 0; s < l.slots(); ++s) {
            const int k = l.slotKind[s];
            const kind& kd = l.kinds[k];
            slot t;
            t.next = kd.next.data();
            t.masks = masks[k].data();
            t.fronts = fronts[k].data();
            t.good = kd.good.data();
            t.domain = kd.domain.data();
            t.domainOf = kd.domainOf.data();
            t.offsets = shapeOffsets[k].data();
            t.squares = static_cast<int>(shapeOffsets[k].size());
            t.anchors = anchorBits[k];
            t.group = kd.group;
            t.word = l.slotWord[s];
            t.shift = l.slotShift[s];
            t.field = kd.bits == 0 ? 0 : ((std::uint64_t(1) << kd.bits) - 1) << t.shift;
            t.runFirst = kd.first;
            t.runEnd = kd.first + static_cast<int>(kd.members.size());
            t.direction = kd.direction;
            t.oneCellFronts = oneCellFronts(kd);
            slots.push_back(t);
        }
        mark.assign(l.slots(), 0);
        inS.assign(l.slots(), 0);
        forbidden.assign(l.slots(), 0);
        scratch.resize(l.slots());
        sorted.resize(l.slots());
        childKey.resize(l.words);
        innerKey.resize(l.words);
        innerState = fresh();
    }

    state fresh() const {
        state s;
        s.at.resize(lay.slots());
        s.mask.resize(lay.slots());
        s.group.resize(lay.groups);
        s.key.resize(lay.words);
        if (!classic && lay.groups == 1)
            s.owner.resize(lay.regionCells());
        return s;
    }

    // Fills the cells and the key of a position whose places are in s.at.
    void load(state& s) {
        cover(s);
        encode(s.at.data(), true, s.key.data());
        s.sorted = false;
    }

    // The position of a canonical key.
    void load(state& s, const std::uint64_t* key) {
        std::uint16_t* at = s.at.data();
        if (lay.words == 1) {
            // Decoded as the cells are laid out, in one pass.
            const std::uint64_t k = key[0];
            const slot* t = slots.data();
            cover(s, [&](int i) {
                return at[i] = static_cast<std::uint16_t>((k & t[i].field) >> t[i].shift);
            });
        } else {
            decode(key, at);
            cover(s);
        }
        std::copy(key, key + lay.words, s.key.data());
        s.sorted = true;
    }

    const board& maskOf(int slot, int at) const { return slots[slot].masks[at]; }
    int groupOf(int slot) const { return slots[slot].group; }

    bool collide(int a, int b) const {
        return slots[a].group == 0 || slots[a].group != slots[b].group;
    }

    // Cells of the blocks that slot i collides with.
    board blockers(const state& s, int i) const {
        const int g = slots[i].group;
        return s.all & ~(g == 0 ? s.mask[i] : s.group[g]);
    }

    board shifted(const board& b, int d) const {
        switch (d) {
        case 0:
            return b.up(1) & notLeft;
        case 1:
            return b.down(1) & notRight;
        case 2:
            return b.up(lay.regionWidth) & valid;
        default:
            return b.down(lay.regionWidth);
        }
    }

    int nextOf(int slot, std::uint16_t at, int d) const { return slots[slot].next[at * 4 + d]; }

    // The region cells where the slot's anchor stands on the walls without meeting `stop`.
    board fitting(int h, const board& stop) const {
        const slot& t = slots[h];
        board fits = t.anchors;
        for (int o = 0; o < t.squares; ++o)
            fits = fits & ~stop.down(t.offsets[o]);
        return fits;
    }

    // One-cell step of the held slot, pushing every colliding block in the way and what those
    // push in turn, all by the same step (none under the classic rules); fails as a whole on a
    // wall, the board's edge or a forbidden direction. On success `moved` holds the slots that
    // take the step, the held one first.
    bool push(const state& s, int held, int d, std::vector<int>& moved) {
        moved.clear();
        moved.push_back(held);
        bool stamped = false;
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const int m = moved[i];
            const int to = nextOf(m, s.at[m], d);
            if (to < 0)
                return false;
            const board hit = slots[m].masks[to] & blockers(s, m);
            if (!hit.any())
                continue;
            if (classic)
                return false;
            if (!stamped) {
                newStamp();
                mark[held] = stamp;
                stamped = true;
            }
            if (const std::uint16_t* owner = owners(s)) {
                hit.forEach([&](int c) {
                    const int r = owner[c];
                    if (mark[r] != stamp) {
                        mark[r] = stamp;
                        moved.push_back(r);
                    }
                });
                continue;
            }
            for (int r = 0; r < lay.slots(); ++r)
                if (mark[r] != stamp && collide(m, r) && s.mask[r].meets(hit)) {
                    mark[r] = stamp;
                    moved.push_back(r);
                }
        }
        return true;
    }

    // Every position one drag of any block but `skip` reaches from s. A search skips the
    // block that the drag into s held: all that it reaches from s, it reached before.
    template <class F> bool forEachDrag(const state& s, int skip, F&& f) {
        if (!classic) {
            for (int h = 0; h < lay.slots(); ++h)
                if (h != skip && !forEachDragOf(s, h, f))
                    return false;
            return true;
        }
        std::copy(s.at.begin(), s.at.end(), scratch.begin());
        return forEachMovable(s, [&](int h) { return h == skip || slide(s, h, f); });
    }

    // Every position one step from s, but for the step of slot skip / 4 in direction
    // skip % 4 (a classic search skips the step back to where it came from).
    template <class F> bool forEachStep(const state& s, int skip, F&& f) {
        std::copy(s.at.begin(), s.at.end(), scratch.begin());
        if (!classic) {
            for (int h = 0; h < slotCount; ++h)
                if (!stepsOf(s, h, f))
                    return false;
            return true;
        }
        board ahead[4];
        besideFree(s, ahead);
        return forEachMovable(s, [&](int h) {
            const slot& t = slots[h];
            const int* next = t.next + 4 * s.at[h];
            const board stop = blockers(s, h);
            // The ways it steps, or every way for a block of another solidity; a block whose
            // steps each cover one new cell touches a free one at most where it steps, or a wall.
            const board& m = s.mask[h];
            unsigned ways = t.group != 0      ? 15
                            : t.oneCellFronts ? m.meets(ahead[0]) | m.meets(ahead[1]) << 1 |
                                                    m.meets(ahead[2]) << 2 | m.meets(ahead[3]) << 3
                                              : freeWays(s, h);
            if (skip >= 0 && h == skip / 4 && t.group == 0)
                ways &= ~(1u << skip % 4);
            for (; ways != 0; ways &= ways - 1) {
                const int d = __builtin_ctz(ways);
                const bool steps = (t.group == 0 && !t.oneCellFronts) ||
                                   (next[d] >= 0 && !t.masks[next[d]].meets(stop));
                if (steps && !emitOne(s, h, next[d], d, f))
                    return false;
            }
            return true;
        });
    }

    // Every position from which one step of `held` leads to s. A push cannot always be undone
    // by one step (a block pushing two blocks side by side pulls neither back), so the steps
    // back are not the steps forward: this finds every set of blocks the step may have pushed.
    template <class F> bool forEachStepBack(const state& s, F&& f) {
        scratch = s.at;
        for (int h = 0; h < lay.slots(); ++h)
            if (!stepsBackOf(s, h, f))
                return false;
        return true;
    }

    // Every position one drag of `held` reaches from s, s itself excepted, each once.
    template <class F> bool forEachDragOf(const state& s, int h, F&& f) {
        scratch = s.at;
        if (classic)
            return slide(s, h, f);
        return flood(s, h, f,
                     [this](const state& at, int held, auto&& g) { return stepsOf(at, held, g); });
    }

    // Packs places into a key; canonical sorts the slots of each kind first.
    void encode(const std::uint16_t* at, bool canonical, std::uint64_t* key) {
        const std::uint16_t* from = at;
        if (canonical) {
            for (int i = 0; i < lay.slots(); ++i)
                sorted[i] = at[i];
            for (const kind& k : lay.kinds) {
                const int end = k.first + static_cast<int>(k.members.size());
                for (int i = k.first + 1; i < end; ++i)
                    for (int j = i; j > k.first && sorted[j - 1] > sorted[j]; --j)
                        std::swap(sorted[j - 1], sorted[j]);
            }
            from = sorted.data();
        }
        for (int w = 0; w < lay.words; ++w)
            key[w] = 0;
        for (int i = 0; i < lay.slots(); ++i)
            key[slots[i].word] |= static_cast<std::uint64_t>(from[i]) << slots[i].shift;
    }

    void decode(const std::uint64_t* key, std::uint16_t* at) const {
        const slot* t = slots.data();
        if (lay.words == 1) {
            const std::uint64_t k = key[0];
            for (int i = 0; i < slotCount; ++i)
                at[i] = static_cast<std::uint16_t>((k & t[i].field) >> t[i].shift);
            return;
        }
        for (int i = 0; i < slotCount; ++i)
            at[i] = static_cast<std::uint16_t>((key[t[i].word] & t[i].field) >> t[i].shift);
    }

    // The slot a block of slot h in `at` takes once the places are canonical.
    int canonicalSlot(const std::uint16_t* at, int h) const {
        int rank = slots[h].runFirst;
        for (int i = slots[h].runFirst; i < slots[h].runEnd; ++i)
            rank += at[i] < at[h] || (at[i] == at[h] && i < h);
        return rank;
    }

    // What a search remembers of the move into a position, for the skips of forEachStep and
    // forEachDrag: 1 + the held block's slot in its key * 4 + the step's direction (0 for a
    // drag); 0, remembering nothing, on boards of too many blocks for 16 bits.
    std::uint16_t hint(int slot, int d) const {
        if (slotCount >= 16384)
            return 0;
        return static_cast<std::uint16_t>(slot * 4 + std::max(d, 0) + 1);
    }

    bool goal(const std::uint16_t* at) const {
        if (!lay.fixedGood)
            return false;
        for (int i = 0; i < lay.slots(); ++i)
            if (!slots[i].good[at[i]])
                return false;
        return true;
    }

    const layout& lay;
    const bool classic;

private:
    const int slotCount;
    // g(slot) for each slot in order that may move in s, while it returns true: under the
    // classic rules, a block of solidity 0 moves only when it can take a step, which a block
    // whose steps each cover one new cell can when it touches a free cell the ways it may move
    // (or a wall, which its slide finds). Found 64 at a time without a branch on the position.
    template <class G> bool forEachMovable(const state& s, G g) const {
        board ahead[4];
        besideFree(s, ahead);
        const board sideways = ahead[0] | ahead[1];
        const board upDown = ahead[2] | ahead[3];
        const board touch[3] = {sideways | upDown, sideways, upDown}; // by direction rule
        for (int first = 0; first < slotCount; first += 64) {
            const int end = std::min(slotCount, first + 64);
            std::uint64_t may = 0;
            for (int h = first; h < end; ++h) {
                const slot& t = slots[h];
                const bool steps =
                    t.oneCellFronts ? s.mask[h].meets(touch[t.direction]) : freeWays(s, h) != 0;
                may |= static_cast<std::uint64_t>((t.group != 0) | steps) << (h - first);
            }
            for (; may != 0; may &= may - 1)
                if (!g(first + __builtin_ctzll(may)))
                    return false;
        }
        return true;
    }

    // Whether each step a kind may take covers one cell it did not: its shape has one square a
    // direction whose neighbour that way is not in the shape.
    static bool oneCellFronts(const kind& k) {
        for (int d = 0; d < 4; ++d) {
            if ((k.direction == 1 && directions[d].y != 0) ||
                (k.direction == 2 && directions[d].x != 0))
                continue;
            int front = 0;
            for (cell c : k.shape)
                front +=
                    std::find(k.shape.begin(), k.shape.end(),
                              cell{c.x + directions[d].x, c.y + directions[d].y}) == k.shape.end();
            if (front != 1)
                return false;
        }
        return true;
    }

    // By direction: the cells whose neighbour that way no block covers.
    void besideFree(const state& s, board* ahead) const {
        const board open = valid & ~s.all;
        for (int d = 0; d < 4; ++d)
            ahead[d] = shifted(open, d ^ 1);
    }

    // The directions in which slot h of solidity 0 can step in s under the classic rules, as
    // bits: those where the cells it steps onto are free.
    unsigned freeWays(const state& s, int h) const {
        const board* front = slots[h].fronts + 4 * s.at[h];
        return static_cast<unsigned>(!front[0].meets(s.all)) |
               static_cast<unsigned>(!front[1].meets(s.all)) << 1 |
               static_cast<unsigned>(!front[2].meets(s.all)) << 2 |
               static_cast<unsigned>(!front[3].meets(s.all)) << 3;
    }

    void cover(state& s) const {
        const std::uint16_t* at = s.at.data();
        cover(s, [at](int i) { return at[i]; });
    }

    // The cells of s with the slots on placeOf(slot).
    template <class P> void cover(state& s, P placeOf) const {
        const slot* t = slots.data();
        board* mask = s.mask.data();
        board all;
        int good = 0;
        for (int i = 0; i < slotCount; ++i) {
            const std::uint16_t a = placeOf(i);
            mask[i] = t[i].masks[a];
            all |= mask[i];
            good += t[i].good[a];
        }
        s.all = all;
        s.good = good;
        if (lay.groups > 1) {
            for (int g = 1; g < lay.groups; ++g)
                s.group[g] = board();
            for (int i = 0; i < slotCount; ++i)
                if (t[i].group != 0)
                    s.group[t[i].group] |= mask[i];
        }
        s.ownerMade = false;
    }

    // The owner map of s, or null when blocks may overlap.
    const std::uint16_t* owners(const state& s) const {
        if (s.owner.empty())
            return nullptr;
        if (!s.ownerMade) {
            for (int i = 0; i < lay.slots(); ++i) {
                const slot& t = slots[i];
                const int anchor = t.domain[s.at[i]];
                for (int o = 0; o < t.squares; ++o)
                    s.owner[anchor + t.offsets[o]] = static_cast<std::uint16_t>(i);
            }
            s.ownerMade = true;
        }
        return s.owner.data();
    }

    void newStamp() {
        if (++stamp == 0) {
            std::fill(mark.begin(), mark.end(), 0);
            stamp = 1;
        }
    }

    void setField(std::uint64_t* key, int i, std::uint16_t value) const {
        const slot& t = slots[i];
        std::uint64_t& w = key[t.word];
        w = (w & ~t.field) | static_cast<std::uint64_t>(value) << t.shift;
    }

    // The position s with slot h moved to v, handed to f; scratch holds s.at on entry and exit.
    template <class F> bool emitOne(const state& s, int h, int v, int d, F& f) {
        const std::uint16_t value = static_cast<std::uint16_t>(v);
        const std::uint16_t* at = s.at.data();
        const slot& t = slots[h];
        std::uint64_t* key = childKey.data();
        scratch[h] = value;
        int j = h;
        if (s.sorted) {
            // The slot's kind stays sorted once the new place slides to its rank.
            for (int w = 0; w < lay.words; ++w)
                key[w] = s.key[w];
            if (value > at[h])
                for (; j + 1 < t.runEnd && at[j + 1] < value; ++j)
                    setField(key, j, at[j + 1]);
            else
                for (; j > t.runFirst && at[j - 1] > value; --j)
                    setField(key, j, at[j - 1]);
            setField(key, j, value);
        } else {
            encode(scratch.data(), true, key);
            j = canonicalSlot(scratch.data(), h);
        }
        const bool goal = lay.fixedGood && s.good - t.good[at[h]] + t.good[value] == slotCount;
        const bool more = f(h, d, scratch.data(), key, goal, j);
        scratch[h] = at[h];
        return more;
    }

    // The position s with the slots in `which` moved one step in d, or back from it.
    template <class F>
    bool emitMany(const state& s, int held, const std::vector<int>& which, int d, bool back, F& f) {
        for (int m : which)
            scratch[m] = static_cast<std::uint16_t>(nextOf(m, s.at[m], back ? d ^ 1 : d));
        encode(scratch.data(), true, childKey.data());
        const bool more = f(held, d, scratch.data(), childKey.data(), goal(scratch.data()),
                            canonicalSlot(scratch.data(), held));
        for (int m : which)
            scratch[m] = s.at[m];
        return more;
    }

    template <class F> bool stepsOf(const state& s, int h, F& f) {
        const int* next = slots[h].next + 4 * s.at[h];
        const board* place = slots[h].masks;
        const board stop = blockers(s, h);
        for (int d = 0; d < 4; ++d) {
            const int to = next[d];
            if (to < 0)
                continue;
            if (!place[to].meets(stop)) {
                if (!emitOne(s, h, to, d, f))
                    return false;
                continue;
            }
            if (classic || !push(s, h, d, moved))
                continue;
            if (!emitMany(s, h, moved, d, false, f))
                return false;
        }
        return true;
    }

    template <class F> bool stepsBackOf(const state& s, int h, F& f) {
        const int* next = slots[h].next + 4 * s.at[h];
        const board stop = blockers(s, h);
        for (int d = 0; d < 4; ++d) {
            const int prev = next[d ^ 1];
            if (prev < 0)
                continue;
            const bool clear = !slots[h].masks[prev].meets(stop);
            if (classic || !shifted(s.mask[h], d).meets(stop)) {
                // Nothing ahead that it may have pushed: it came back alone or not at all.
                if (clear && !emitOne(s, h, prev, d, f))
                    return false;
                continue;
            }
            backDirection = d;
            chosen.clear();
            chosen.push_back(h);
            inS[h] = 1;
            extension.clear();
            addLinks(s, h, 0);
            const bool more = grow(s, 0, static_cast<int>(extension.size()), f);
            inS[h] = 0;
            if (!more)
                return false;
        }
        return true;
    }

    // A drag under the classic rules: the held block alone, through the cells it fits in.
    // scratch holds s.at on entry and exit.
    template <class F> bool slide(const state& s, int h, F& f) {
        const slot& t = slots[h];
        const board fits = fitting(h, blockers(s, h));
        const int from = t.domain[s.at[h]];
        board reach;
        reach.set(from);
        auto spread = [&](auto wider) {
            for (;;) {
                const board next = (reach | wider(reach)) & fits;
                if (next == reach)
                    return;
                reach = next;
            }
        };
        auto across = [this](const board& b) { return shifted(b, 0) | shifted(b, 1); };
        auto along = [this](const board& b) { return shifted(b, 2) | shifted(b, 3); };
        if (t.direction == 1)
            spread(across);
        else if (t.direction == 2)
            spread(along);
        else
            spread([&](const board& b) { return across(b) | along(b); });
        reach.reset(from);
        return reach.forEachWhile([&](int c) { return emitOne(s, h, t.domainOf[c], -1, f); });
    }

    // Every position that steps of the held slot lead to (`steps` forwards or backwards).
    template <class F, class S> bool flood(const state& s, int h, F& f, S&& steps) {
        inner.clear();
        encode(s.at.data(), false, innerKey.data());
        inner.insert(innerKey.data());
        for (std::size_t i = 0; i < inner.size(); ++i) {
            decode(inner.at(i), innerState.at.data());
            load(innerState);
            scratch = innerState.at;
            bool more = true;
            auto reached = [&](int, int, const std::uint16_t* to, const std::uint64_t* key,
                               bool goal, int slot) {
                encode(to, false, innerKey.data());
                if (!inner.insert(innerKey.data()))
                    return true;
                more = f(h, -1, to, key, goal, slot);
                return more;
            };
            if (!steps(innerState, h, reached) || !more)
                return false;
        }
        return true;
    }

    // Links from slot m: blocks right ahead of it that collide with it and can step back.
    void addLinks(const state& s, int m, int begin) {
        const int d = backDirection;
        const board ahead = shifted(s.mask[m], d) & blockers(s, m);
        if (!ahead.any())
            return;
        auto link = [&](int o) {
            if (inS[o] || forbidden[o] || nextOf(o, s.at[o], d ^ 1) < 0 ||
                std::find(extension.begin() + begin, extension.end(), o) != extension.end())
                return;
            extension.push_back(o);
        };
        if (const std::uint16_t* owner = owners(s)) {
            ahead.forEach([&](int c) { link(owner[c]); });
            return;
        }
        for (int o = 0; o < lay.slots(); ++o)
            if (collide(m, o) && s.mask[o].meets(ahead))
                link(o);
    }

    // Whether the chosen blocks, stepped back, meet none of the blocks that stay.
    bool chosenFit(const state& s) const {
        const int d = backDirection;
        for (int m : chosen) {
            const board back = slots[m].masks[nextOf(m, s.at[m], d ^ 1)];
            if (const std::uint16_t* owner = owners(s)) {
                bool fits = true;
                (back & blockers(s, m)).forEach([&](int c) { fits = fits && inS[owner[c]]; });
                if (!fits)
                    return false;
                continue;
            }
            for (int r = 0; r < lay.slots(); ++r)
                if (!inS[r] && collide(m, r) && s.mask[r].meets(back))
                    return false;
        }
        return true;
    }

    // Every set of blocks reached by links from the held one that the chosen ones extend to
    // with the candidates extension[begin, end), each set once.
    template <class F> bool grow(const state& s, int begin, int end, F& f) {
        if (chosenFit(s) && !emitMany(s, chosen[0], chosen, backDirection, true, f))
            return false;
        for (int j = begin; j < end; ++j) {
            const int v = extension[j];
            chosen.push_back(v);
            inS[v] = 1;
            const int childBegin = static_cast<int>(extension.size());
            for (int i = j + 1; i < end; ++i)
                extension.push_back(extension[i]);
            addLinks(s, v, childBegin);
            const bool more = grow(s, childBegin, static_cast<int>(extension.size()), f);
            extension.resize(childBegin);
            chosen.pop_back();
            inS[v] = 0;
            if (!more) {
                for (int i = begin; i < j; ++i)
                    --forbidden[extension[i]];
                return false;
            }
            ++forbidden[v];
        }
        for (int j = begin; j < end; ++j)
            --forbidden[extension[j]];
        return true;
    }

    // A slot's tables, gathered where its moves read them.
    struct slot {
        const int* next;
        const board* masks;
        const board* fronts; // by domain index * 4 + direction: the cells a step newly covers,
                             // where oneCellFronts is false under the classic rules
        const char* good;
        const int* domain;
        const int* domainOf;
        const int* offsets; // of the squares from the anchor, in region cells
        int squares;
        board anchors; // where the anchor fits on the walls
        int group;
        int word; // where the slot's field lies in a key
        int shift;
        std::uint64_t field;
        int runFirst; // the slots of its kind
        int runEnd;
        int direction;      // as its kind's
        bool oneCellFronts; // each step it may take covers one cell it did not
    };

    std::vector<std::vector<board>> masks;  // by kind, by domain index
    std::vector<std::vector<board>> fronts; // by kind, by domain index * 4 + direction
    std::vector<board> anchorBits;          // by kind
    std::vector<std::vector<int>> shapeOffsets;
    std::vector<slot> slots;
    board valid, notLeft, notRight;
    std::vector<unsigned> mark;
    unsigned stamp = 0;
    std::vector<int> moved;
    std::vector<std::uint16_t> scratch;
    std::vector<std::uint16_t> sorted;
    std::vector<std::uint64_t> childKey;
    // The search for the blocks a step back takes along.
    int backDirection = 0;
    std::vector<int> chosen;
    std::vector<int> extension;
    std::vector<char> inS;
    std::vector<int> forbidden;
    // The positions of one drag under the pushing rules, slots told apart.
    keyTable inner;
    std::vector<std::uint64_t> innerKey;
    state innerState;
};

// Runs f with the space of the narrowest bitboards that hold the layout's region.
template <class F> auto withSpace(const layout& l, bool classic, memoryBudget& budget, F&& f) {
    const int words = (l.regionCells() + 63) / 64;
    if (words <= 1) {
        space<1> sp(l, classic, budget);
        return f(sp);
    }
    if (words <= 2) {
        space<2> sp(l, classic, budget);
        return f(sp);
    }
    if (words <= 4) {
        space<4> sp(l, classic, budget);
        return f(sp);
    }
    if (words <= 16) {
        space<16> sp(l, classic, budget);
        return f(sp);
    }
    space<mostRegionCells / 64> sp(l, classic, budget);
    return f(sp);
}

// Lays the board out and runs f(space, budget), the tables held to `maxMemory` bytes (0: the
// default ceiling). The board must be searchable.
template <class F>
auto onBoard(const cellBoard& board, bool classic, std::size_t maxMemory, F&& f) {
    layout l;
    makeLayout(board, l);
    memoryBudget budget(memoryCeiling(maxMemory));
    return withSpace(l, classic, budget, [&](auto& sp) { return f(sp, budget); });
}

} // namespace engine
