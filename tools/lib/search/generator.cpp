// Every placement of a template's blocks, its parts, and each placement's distance to a solved
// one, searched backwards from all the solved placements of a part at once.
#include "generator.hpp"

#include "engine.hpp"
#include "workTeam.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using engine::layout;

const std::uint16_t unreached = std::numeric_limits<std::uint16_t>::max();

// A symmetry of the board: what it makes of each kind and of each of its places.
struct symmetry {
    std::vector<int> kindTo;
    std::vector<std::vector<std::uint16_t>> placeTo; // by kind, by domain index
};

cell turn(int t, cell c, int width, int height) {
    switch (t) {
    case 1:
        return {width - 1 - c.x, c.y};
    case 2:
        return {c.x, height - 1 - c.y};
    case 3:
        return {width - 1 - c.x, height - 1 - c.y};
    case 4:
        return {c.y, c.x};
    case 5:
        return {height - 1 - c.y, width - 1 - c.x};
    case 6:
        return {height - 1 - c.y, c.x};
    case 7:
        return {c.y, width - 1 - c.x};
    default:
        return c;
    }
}

piece turned(int t, const piece& p, int width, int height) {
    piece q = p;
    if (t >= 4 && (p.direction == 1 || p.direction == 2))
        q.direction = 3 - p.direction;
    for (cell& c : q.squares)
        c = turn(t, c, width, height);
    for (std::vector<cell>& targets : q.targets)
        for (cell& c : targets)
            c = turn(t, c, width, height);
    return q;
}

bool sameKind(const engine::kind& a, const engine::kind& b) {
    return a.direction == b.direction && a.solidity == b.solidity && a.shape == b.shape &&
           a.targets == b.targets && a.members.size() == b.members.size();
}

// The mirror images and turns that leave the template as it is: its fixed blocks, and each
// kind of block onto a kind alike, with as many blocks. The identity comes first.
std::vector<symmetry> symmetries(const cellBoard& board, const layout& l) {
    std::vector<symmetry> found;
    std::vector<std::pair<std::pair<int, int>, int>> fixedCells;
    for (const piece& p : board.pieces)
        if (!p.movable)
            for (cell c : p.squares)
                fixedCells.push_back({{c.x, c.y}, p.solidity});
    std::sort(fixedCells.begin(), fixedCells.end());
    const int turns = board.width == board.height ? 8 : 4;
    for (int t = 0; t < turns; ++t) {
        std::vector<std::pair<std::pair<int, int>, int>> image;
        for (const auto& [c, solidity] : fixedCells) {
            const cell to = turn(t, {c.first, c.second}, board.width, board.height);
            image.push_back({{to.x, to.y}, solidity});
        }
        std::sort(image.begin(), image.end());
        if (image != fixedCells)
            continue;
        symmetry s;
        bool holds = true;
        for (std::size_t k = 0; k < l.kinds.size() && holds; ++k) {
            const piece sample =
                turned(t, board.pieces[l.kinds[k].members[0]], board.width, board.height);
            engine::kind mirrored = engine::describe(sample);
            mirrored.members = l.kinds[k].members;
            int to = -1;
            for (std::size_t j = 0; j < l.kinds.size(); ++j)
                if (sameKind(l.kinds[j], mirrored))
                    to = static_cast<int>(j);
            holds = to >= 0;
            if (!holds)
                break;
            s.kindTo.push_back(to);
            std::vector<std::uint16_t> places;
            for (int a : l.kinds[k].domain) {
                const cell anchor = l.boardCell(a);
                cell top{board.width, board.height};
                for (cell o : l.kinds[k].shape) {
                    const cell c =
                        turn(t, {anchor.x + o.x, anchor.y + o.y}, board.width, board.height);
                    if (c.y < top.y || (c.y == top.y && c.x < top.x))
                        top = c;
                }
                const int r = l.regionCell(top);
                const int i = r < 0 ? -1 : l.kinds[to].domainOf[r];
                holds = holds && i >= 0;
                places.push_back(static_cast<std::uint16_t>(std::max(i, 0)));
            }
            s.placeTo.push_back(places);
        }
        if (holds)
            found.push_back(s);
    }
    return found;
}

struct candidate {
    int rank;  // distance in the chosen metric
    int other; // in the other one
    std::size_t part;
    std::vector<std::uint64_t> key; // the least of its images
};

bool better(const candidate& a, const candidate& b) {
    if (a.rank != b.rank)
        return a.rank > b.rank;
    if (a.other != b.other)
        return a.other > b.other;
    return a.key < b.key;
}

// The number of each placement in its part while the part is searched: an open-addressing
// table of placements with their numbers, at most half full, made anew as the part grows.
class partNumbers {
public:
    explicit partNumbers(memoryBudget& budget) : entries(budgetAllocator<std::uint64_t>(budget)) {}

    // Numbers the last placement of `part` by its place there.
    void add(std::uint32_t placement, const budgetVector<std::uint32_t>& part) {
        if (2 * part.size() > entries.size()) {
            shift = 64 - 6;
            while ((std::size_t(1) << (64 - shift)) < 4 * part.size())
                --shift;
            entries.assign(std::size_t(1) << (64 - shift), free);
            for (std::size_t k = 0; k + 1 < part.size(); ++k)
                *slot(part[k]) = entry(part[k], k);
        }
        *slot(placement) = entry(placement, part.size() - 1);
    }

    // The number of a placement numbered.
    std::uint32_t of(std::uint32_t placement) const {
        return static_cast<std::uint32_t>(*slot(placement));
    }

    // Forgets the placements of the part, in time proportional to their number: the last
    // numbered first, so that the entries each one's probe passed over are still there.
    void clear(const budgetVector<std::uint32_t>& part) {
        for (auto p = part.rbegin(); p != part.rend(); ++p)
            *slot(*p) = free;
    }

private:
    static constexpr std::uint64_t free = ~std::uint64_t(0);

    static std::uint64_t entry(std::uint32_t placement, std::size_t number) {
        return std::uint64_t(placement) << 32 | number;
    }

    // The entry of the placement, or the free one where it would go.
    std::uint64_t* slot(std::uint32_t placement) const {
        const std::size_t mask = entries.size() - 1;
        std::uint64_t* base = const_cast<std::uint64_t*>(entries.data());
        for (std::size_t i = (placement * 0x9e3779b97f4a7c15ULL) >> shift;; i = (i + 1) & mask)
            if (base[i] == free || base[i] >> 32 == placement)
                return base + i;
    }

    budgetVector<std::uint64_t> entries;
    int shift = 64;
};

template <class S> class generation {
public:
    using board = typename S::board;

    generation(S& sp, const cellBoard& templ, const generateOptions& options, memoryBudget& budget)
        : sp(sp), l(sp.lay), templ(templ), options(options), words(l.words),
          keys(budgetAllocator<std::uint64_t>(budget)),
          buckets(budgetAllocator<std::uint32_t>(budget)),
          owner(budgetAllocator<std::uint8_t>(budget)),
          steps(budgetAllocator<std::uint16_t>(budget)),
          drags(budgetAllocator<std::uint16_t>(budget)), budget(budget),
          numberOf(budgetAllocator<std::uint32_t>(budget)) {}

    generateResult run() {
        result.probes.assign(options.probes.size(), placementFigures());
        try {
            enumerate();
            if (result.end == generateEnd::tooMany)
                return result;
            index();
            probeKeys();
            searchParts();
        } catch (const std::bad_alloc&) {
            result.end = generateEnd::memoryLimit;
        }
        finish();
        result.memory = budget.peak();
        return result;
    }

private:
    const std::uint64_t* keyAt(std::size_t i) const { return keys.data() + i * words; }

    // Threads asked for, at most one a tag of `owner`.
    std::size_t jobsAsked() const {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        return std::min<std::size_t>(options.jobs == 0 ? cores : options.jobs, together - 1);
    }

    // A walk through placements: the places of the first slots, the cells they cover by
    // solidity group, the key they make, each by how many slots are placed.
    struct walk {
        explicit walk(const layout& l)
            : at(l.slots()), cover((l.slots() + 1) * l.groups), key((l.slots() + 1) * l.words, 0) {}
        std::vector<std::uint16_t> at;
        std::vector<board> cover;
        std::vector<std::uint64_t> key;
        const std::uint64_t* whole(const layout& l) const { return &key[l.slots() * l.words]; }
    };

    // Puts slot i on place a, on top of the first i.
    void put(walk& w, int i, int a) const {
        w.at[i] = static_cast<std::uint16_t>(a);
        const std::uint64_t* partial = &w.key[i * words];
        std::uint64_t* longer = &w.key[(i + 1) * words];
        for (int k = 0; k < words; ++k)
            longer[k] = partial[k];
        longer[l.slotWord[i]] |= static_cast<std::uint64_t>(a) << l.slotShift[i];
        const board* here = &w.cover[i * l.groups];
        board* next = &w.cover[(i + 1) * l.groups];
        const board& m = sp.maskOf(i, a);
        const int g = sp.groupOf(i);
        for (int h = 0; h < l.groups; ++h)
            next[h] = here[h];
        next[0] |= m;
        if (g != 0)
            next[g] |= m;
    }

    // Every way to place slots i to end - 1 on the first i, in the order of their keys: the
    // blocks of each kind in order of place, each on a place from which it alone could reach its
    // targets, none over a block it collides with; f(w) for each.
    template <class F> void place(walk& w, int i, int end, F& f) const {
        if (i == end) {
            f(w);
            return;
        }
        const engine::kind& k = l.kinds[l.slotKind[i]];
        const int g = sp.groupOf(i);
        const board* here = &w.cover[i * l.groups];
        const board stop = g == 0 ? here[0] : here[0] & ~here[g];
        const int first = i > k.first ? w.at[i - 1] + (g == 0 ? 1 : 0) : 0;
        for (int a = first; a < static_cast<int>(k.domain.size()); ++a) {
            if (!k.useful[a] || sp.maskOf(i, a).meets(stop))
                continue;
            put(w, i, a);
            place(w, i + 1, end, f);
        }
    }

    // Adds to n the placements that `place` lists from slot i on, the last slot's places
    // counted at once. False, and n where it stopped, once n and `others` pass `most`.
    bool count(walk& w, int i, int end, std::size_t& n, std::size_t most,
               const std::atomic<std::size_t>& others) const {
        if (i == end) {
            ++n;
            return n + others.load(std::memory_order_relaxed) <= most;
        }
        const engine::kind& k = l.kinds[l.slotKind[i]];
        const int g = sp.groupOf(i);
        const board* here = &w.cover[i * l.groups];
        const board stop = g == 0 ? here[0] : here[0] & ~here[g];
        const int first = i > k.first ? w.at[i - 1] + (g == 0 ? 1 : 0) : 0;
        if (i + 1 == end) {
            if (first < static_cast<int>(k.domain.size()))
                n += static_cast<std::size_t>(
                    (sp.fitting(i, stop) & usefulPlaces[l.slotKind[i]]).countFrom(k.domain[first]));
            return n + others.load(std::memory_order_relaxed) <= most;
        }
        for (int a = first; a < static_cast<int>(k.domain.size()); ++a) {
            if (!k.useful[a] || sp.maskOf(i, a).meets(stop))
                continue;
            put(w, i, a);
            if (!count(w, i + 1, end, n, most, others))
                return false;
        }
        return true;
    }

    // At most how many placements the blocks' choices allow: for each kind, its useful places
    // taken as many at a time as it has blocks (blocks that pass through each other may share
    // one).
    double mostPlacements() const {
        double most = 1;
        for (const engine::kind& k : l.kinds) {
            const double places = static_cast<double>(
                std::count(k.useful.begin(), k.useful.end(), char(1)) +
                (k.group == 0 ? 0 : static_cast<std::ptrdiff_t>(k.members.size()) - 1));
            for (std::size_t m = 0; m < k.members.size(); ++m)
                most *= std::max(0.0, places - static_cast<double>(m)) / static_cast<double>(m + 1);
        }
        return most;
    }

    // Every placement, in the order of their keys. The places of the first few slots cut them
    // into runs that threads count, then fill in, so that the table is made once. The count
    // stops once the table of placements alone could not fit in the memory budget, before
    // anything is listed.
    void enumerate() {
        const int slots = l.slots();
        for (const engine::kind& k : l.kinds) {
            board useful;
            for (std::size_t a = 0; a < k.domain.size(); ++a)
                if (k.useful[a])
                    useful.set(k.domain[a]);
            usefulPlaces.push_back(useful);
        }
        result.mostPlacements = mostPlacements();
        // A placement's key, owner and two distances.
        const std::size_t placementBytes =
            words * sizeof(std::uint64_t) + sizeof(owner[0]) + sizeof(steps[0]) + sizeof(drags[0]);
        const std::size_t most = budget.limit() / placementBytes;
        int depth = 0;
        std::vector<std::uint16_t> prefixes;
        std::size_t runs = 1;
        walk start(l);
        while (depth < slots && runs < 64 * jobsAsked()) {
            ++depth;
            prefixes.clear();
            auto keep = [&](const walk& w) {
                prefixes.insert(prefixes.end(), w.at.begin(), w.at.begin() + depth);
            };
            place(start, 0, depth, keep);
            runs = prefixes.size() / static_cast<std::size_t>(depth);
        }
        std::vector<std::size_t> first(runs + 1, 0);
        const std::size_t jobs = std::min(jobsAsked(), runs);
        std::atomic<std::size_t> listed{0};
        std::atomic<bool> tooMany{false};
        for (bool fill : {false, true}) {
            std::atomic<std::size_t> next{0};
            listed = 0;
            onThreads(jobs, [&](std::size_t t) {
                walk w(l);
                for (std::size_t r; !tooMany && (r = next.fetch_add(1)) < runs;) {
                    for (int i = 0; i < depth; ++i)
                        put(w, i, prefixes[r * static_cast<std::size_t>(depth) + i]);
                    std::size_t n = 0;
                    if (fill) {
                        std::uint64_t* to = keys.data() + first[r] * words;
                        auto store = [&](const walk& v) {
                            std::copy(v.whole(l), v.whole(l) + words, to);
                            to += words;
                        };
                        place(w, depth, slots, store);
                        n = first[r + 1] - first[r];
                    } else if (!count(w, depth, slots, n, most, listed)) {
                        tooMany = true;
                    } else {
                        first[r + 1] = n;
                    }
                    listed += n;
                    if (t == 0)
                        report(fill ? generateProgress::listing : generateProgress::counting,
                               listed);
                }
            });
            if (tooMany) {
                result.placements = most;
                result.end = generateEnd::tooMany;
                return;
            }
            if (fill)
                break;
            for (std::size_t r = 0; r < runs; ++r)
                first[r + 1] += first[r];
            result.placements = first[runs];
            if (result.placements > most) {
                result.placements = most;
                result.end = generateEnd::tooMany;
                return;
            }
            keys.resize(result.placements * words);
        }
    }

    // Buckets of the sorted keys by their top bits, searched by halves within.
    void index() {
        const std::size_t n = result.placements;
        int used = 0;
        for (int s = 0; s < l.slots() && l.slotWord[s] == 0; ++s)
            used += l.kinds[l.slotKind[s]].bits;
        bucketBits = 0;
        while (bucketBits < used && (std::size_t(1) << bucketBits) <= n)
            ++bucketBits;
        bucketShift = 63 - bucketBits;
        buckets.assign((std::size_t(1) << bucketBits) + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            ++buckets[(keyAt(i)[0] >> bucketShift) + 1];
        for (std::size_t b = 1; b < buckets.size(); ++b)
            buckets[b] += buckets[b - 1];
        owner.assign(n, unclaimed);
        steps.assign(n, unreached);
        drags.assign(n, unreached);
    }

    static const std::size_t none = ~std::size_t(0);
    std::size_t find(const std::uint64_t* key) const {
        const std::size_t b = key[0] >> bucketShift;
        std::size_t low = buckets[b], high = buckets[b + 1];
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (engine::keyLess(keyAt(mid), key, words))
                low = mid + 1;
            else
                high = mid;
        }
        return low < buckets[b + 1] && engine::keyEqual(keyAt(low), key, words) ? low : none;
    }

    // The placement of each probe, if it is one.
    void probeKeys() {
        std::vector<std::uint16_t> at(l.slots());
        std::vector<std::uint64_t> key(words);
        for (const cellBoard& probe : options.probes) {
            bool fits = probe.pieces.size() == templ.pieces.size();
            for (int s = 0; s < l.slots() && fits; ++s) {
                const piece& p = probe.pieces[l.slotPiece[s]];
                cell top = p.squares[0];
                for (cell c : p.squares)
                    if (c.y < top.y || (c.y == top.y && c.x < top.x))
                        top = c;
                const int r = l.regionCell(top);
                const int i = r < 0 ? -1 : l.kinds[l.slotKind[s]].domainOf[r];
                fits = i >= 0;
                at[s] = static_cast<std::uint16_t>(std::max(i, 0));
            }
            sp.encode(at.data(), true, key.data());
            probeIndex.push_back(fits ? find(key.data()) : none);
        }
    }

    // A step between two placements of a part, by their numbers in it: the held block's slot in
    // the key of the placement it leaves and of the one it comes to.
    struct move {
        std::uint32_t to;
        std::uint16_t heldFrom;
        std::uint16_t heldTo;
    };

    // A step found by a part's search on many threads: from the placement numbered `from` in
    // the part to placement `to`, which may not have its number yet.
    struct edge {
        std::uint32_t from;
        std::uint32_t to;
        std::uint16_t heldFrom;
        std::uint16_t heldTo;
    };

    // What one thread keeps while it searches parts: its own space and queues, and what its parts
    // found.
    struct worker {
        worker(S& sp, std::uint8_t tag, memoryBudget& budget)
            : sp(sp), tag(tag), at(sp.fresh()), queue(budgetAllocator<std::uint32_t>(budget)),
              solved(budgetAllocator<std::uint32_t>(budget)), moves(budgetAllocator<move>(budget)),
              back(budgetAllocator<move>(budget)),
              movesFrom(budgetAllocator<std::uint32_t>(budget)),
              movesInto(budgetAllocator<std::uint32_t>(budget)),
              fill(budgetAllocator<std::uint32_t>(budget)),
              order(budgetAllocator<std::uint32_t>(budget)),
              steps(budgetAllocator<std::uint16_t>(budget)),
              drags(budgetAllocator<std::uint16_t>(budget)), flooded(budgetAllocator<char>(budget)),
              drag(budgetAllocator<std::pair<std::uint32_t, std::uint16_t>>(budget)),
              numbers(budget), edges(budgetAllocator<edge>(budget)),
              fresh(budgetAllocator<std::uint32_t>(budget)),
              freshSolved(budgetAllocator<std::uint32_t>(budget)) {}

        S& sp;
        const std::uint8_t tag; // its mark in `owner`
        // The seed of the part it searches: of two searches that meet, the earlier seed's goes on.
        std::atomic<std::size_t> seed{0};
        std::atomic<unsigned> searches{0}; // ended, found whole or given back
        const worker* winner = nullptr;    // the search it gave its placements back to
        unsigned winnerSearches = 0;
        typename S::state at;
        // The part: its placements, and by their number in it, the solved ones, the moves
        // between them, the moves turned round, the distances.
        budgetVector<std::uint32_t> queue;
        budgetVector<std::uint32_t> solved;
        budgetVector<move> moves; // by placement moved from
        budgetVector<move> back;  // by placement moved to, `to` the one moved from
        budgetVector<std::uint32_t> movesFrom;
        budgetVector<std::uint32_t> movesInto;
        budgetVector<std::uint32_t> fill;
        budgetVector<std::uint32_t> order; // as the distances reach them
        budgetVector<std::uint16_t> steps;
        budgetVector<std::uint16_t> drags;
        budgetVector<char> flooded;
        budgetVector<std::pair<std::uint32_t, std::uint16_t>> drag; // of one drag back, its block
        partNumbers numbers;
        // Its share of a level of a part searched on many threads: the steps it found, and the
        // placements it was first to reach (those solved among them).
        budgetVector<edge> edges;
        budgetVector<std::uint32_t> fresh;
        budgetVector<std::uint32_t> freshSolved;
        std::vector<std::size_t> probesHere;
        std::vector<candidate> kept;
        int threshold = 0;
        std::size_t ticks = 0;
        generateResult found; // the counts and figures of its parts
    };

    void progress(worker& w) {
        if (w.tag == 1 && (++w.ticks & 0xffff) == 0)
            report(generateProgress::searching, result.placements);
    }

    // Tells the caller how far the run has come; called on the calling thread only.
    void report(decltype(generateProgress::stage) stage, std::size_t sofar) const {
        if (options.onProgress)
            options.onProgress({stage, sofar, result.placements,
                                partsSoFar.load(std::memory_order_relaxed),
                                doneSoFar.load(std::memory_order_relaxed)});
    }

    // Parts are searched on `jobs` threads, each taking seeds from runs of placements in turn.
    // What each finds is summed up at the end, so that the result is the same whatever the
    // number of threads.
    void searchParts() {
        const std::size_t jobs = std::min(jobsAsked(), 1 + result.placements / seedRun);
        std::vector<std::unique_ptr<S>> spaces;
        for (std::size_t t = 1; t < jobs; ++t)
            spaces.push_back(std::make_unique<S>(l, sp.classic, budget));
        for (std::size_t t = 0; t < jobs; ++t)
            workers.push_back(std::make_unique<worker>(t == 0 ? sp : *spaces[t - 1],
                                                       static_cast<std::uint8_t>(t + 1), budget));
        for (const auto& w : workers)
            w->found.probes.assign(options.probes.size(), placementFigures());
        onThreads(jobs, [this](std::size_t t) { work(*workers[t]); });
        // The parts left for all the threads, each searched once.
        std::sort(largeSeeds.begin(), largeSeeds.end());
        for (std::size_t seed : largeSeeds) {
            if (stopped)
                break;
            const std::uint8_t o = __atomic_load_n(&owner[seed], __ATOMIC_ACQUIRE);
            if (o != leftLarge && o != unclaimed)
                continue;
            try {
                searchTogether(seed);
            } catch (const std::bad_alloc&) {
                stop(generateEnd::memoryLimit);
            } catch (const std::overflow_error&) {
                stop(generateEnd::tooDeep);
            }
        }
        if (ending != generateEnd::done)
            result.end = ending;
        for (const auto& w : workers) {
            const generateResult& f = w->found;
            result.parts += f.parts;
            result.solvableParts += f.solvableParts;
            result.done += f.done;
            result.stranded += f.stranded;
            result.hardestSteps = std::max(result.hardestSteps, f.hardestSteps);
            result.hardestDrags = std::max(result.hardestDrags, f.hardestDrags);
            for (std::size_t p = 0; p < f.probes.size(); ++p)
                if (f.probes[p].part != 0)
                    result.probes[p] = f.probes[p];
            kept.insert(kept.end(), w->kept.begin(), w->kept.end());
        }
    }

    void work(worker& w) {
        try {
            for (;;) {
                const std::size_t from = nextSeed.fetch_add(seedRun, std::memory_order_relaxed);
                if (from >= result.placements)
                    return;
                const std::size_t to = std::min(result.placements, from + seedRun);
                for (std::size_t seed = from; seed < to; ++seed) {
                    if (stopped.load(std::memory_order_relaxed))
                        return;
                    if (__atomic_load_n(&owner[seed], __ATOMIC_ACQUIRE) == unclaimed)
                        searchPart(w, seed, workers.size() > 1);
                }
            }
        } catch (const std::bad_alloc&) {
            stop(generateEnd::memoryLimit);
        } catch (const std::overflow_error&) {
            stop(generateEnd::tooDeep);
        }
    }

    void stop(generateEnd end) {
        const std::lock_guard<std::mutex> hold(stopping);
        if (ending == generateEnd::done)
            ending = end;
        stopped.store(true, std::memory_order_relaxed);
    }

    enum class claim { mine, taken, lost, large };

    // Takes placement j for w's search, from no search or from one of a later seed. Lost when a
    // search of an earlier seed holds it, or a finished part; large when a part left for all the
    // threads holds it.
    claim take(std::size_t j, worker& w) {
        std::uint8_t o = __atomic_load_n(&owner[j], __ATOMIC_ACQUIRE);
        for (;;) {
            if (o == w.tag)
                return claim::mine;
            if (o == finished)
                return claim::lost;
            if (o == leftLarge)
                return claim::large;
            if (o != unclaimed) {
                const worker& other = *workers[o - 1];
                const unsigned searches = other.searches.load(std::memory_order_acquire);
                const std::size_t seed = other.seed.load(std::memory_order_acquire);
                // Still the other's once its count is read, so that the count is of a search not
                // ended yet, which w may wait for: a search that ended and whose thread found no
                // other seed would never change its count.
                const std::uint8_t now = __atomic_load_n(&owner[j], __ATOMIC_ACQUIRE);
                if (now != o) {
                    o = now;
                    continue;
                }
                if (seed < w.seed) {
                    w.winner = &other;
                    w.winnerSearches = searches;
                    return claim::lost;
                }
            }
            if (__atomic_compare_exchange_n(&owner[j], &o, w.tag, false, __ATOMIC_ACQ_REL,
                                            __ATOMIC_ACQUIRE))
                return claim::taken;
        }
    }

    // The part of the seed: every placement that moves lead to from it; every move can be undone
    // by moves, so these are all the placements that lead to it too. Two threads may begin on the
    // same part: the one of the later seed gives its placements back when it meets the other's,
    // and the other takes every placement of the part, those given back or not yet. The steps
    // found are kept: the distances follow them backwards. A part that grows past
    // options.sharedPart is left for all the threads to search together, once the others are done:
    // its placements are marked so, and a search that meets one leaves its own too.
    void searchPart(worker& w, std::size_t seed, bool mayLeave) {
        w.seed.store(seed, std::memory_order_release);
        std::uint8_t free = unclaimed;
        if (!__atomic_compare_exchange_n(&owner[seed], &free, w.tag, false, __ATOMIC_ACQ_REL,
                                         __ATOMIC_ACQUIRE))
            return;
        w.queue.clear();
        w.solved.clear();
        w.moves.clear();
        w.movesFrom.clear();
        w.queue.push_back(static_cast<std::uint32_t>(seed));
        w.numbers.add(static_cast<std::uint32_t>(seed), w.queue);
        bool lost = false;
        bool large = false;
        for (std::size_t i = 0; i < w.queue.size() && !lost && !large; ++i) {
            if (stopped.load(std::memory_order_relaxed))
                return;
            if (mayLeave && w.queue.size() > options.sharedPart) {
                const std::lock_guard<std::mutex> hold(stopping);
                largeSeeds.push_back(seed);
                large = true;
                break;
            }
            w.sp.load(w.at, keyAt(w.queue[i]));
            if (i == 0 && w.at.good == l.slots() && l.fixedGood)
                w.solved.push_back(0);
            w.movesFrom.push_back(static_cast<std::uint32_t>(w.moves.size()));
            auto reach = [&](int h, int, const std::uint16_t*, const std::uint64_t* key, bool goal,
                             int slot) {
                const std::size_t j = find(key);
                const claim c = take(j, w);
                if (c == claim::lost || c == claim::large) {
                    lost = c == claim::lost;
                    large = c == claim::large;
                    return false;
                }
                std::uint32_t k;
                if (c == claim::taken) {
                    k = static_cast<std::uint32_t>(w.queue.size());
                    w.queue.push_back(static_cast<std::uint32_t>(j));
                    w.numbers.add(static_cast<std::uint32_t>(j), w.queue);
                    if (goal)
                        w.solved.push_back(k);
                } else {
                    k = w.numbers.of(static_cast<std::uint32_t>(j));
                }
                w.moves.push_back(
                    {k, static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(slot)});
                return true;
            };
            w.sp.forEachStep(w.at, -1, reach);
            progress(w);
        }
        w.numbers.clear(w.queue);
        if (lost || large) {
            for (std::uint32_t j : w.queue) {
                std::uint8_t mine = w.tag;
                __atomic_compare_exchange_n(&owner[j], &mine, lost ? unclaimed : leftLarge, false,
                                            __ATOMIC_ACQ_REL, __ATOMIC_RELAXED);
            }
            w.searches.fetch_add(1, std::memory_order_release);
            // The next seeds may well lie in the same part: wait for the search that goes on.
            if (w.winner != nullptr)
                while (w.winner->searches.load(std::memory_order_acquire) == w.winnerSearches &&
                       !stopped.load(std::memory_order_relaxed))
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
            w.winner = nullptr;
            return;
        }
        // The part is whole and w's alone: no other search can reach into it.
        wholePart(w, w.tag, [&] {
            turnMovesRound(w);
            stepDistances(w);
            dragDistances(w);
        });
        w.searches.fetch_add(1, std::memory_order_release);
    }

    // The part in w.queue is whole and marked `tag` in `owner`, which no other search can reach
    // into: its distances (found by `distances`), its figures and its positions kept.
    template <class D> void wholePart(worker& w, std::uint8_t tag, D distances) {
        w.probesHere.clear();
        for (std::size_t p = 0; p < probeIndex.size(); ++p)
            if (probeIndex[p] != none &&
                __atomic_load_n(&owner[probeIndex[p]], __ATOMIC_RELAXED) == tag)
                w.probesHere.push_back(p);
        for (std::uint32_t j : w.queue)
            __atomic_store_n(&owner[j], finished, __ATOMIC_RELEASE);
        const std::size_t part = w.queue.size();
        ++w.found.parts;
        w.steps.assign(part, unreached);
        w.drags.assign(part, unreached);
        if (!w.solved.empty()) {
            ++w.found.solvableParts;
            distances();
            gather(w, part);
        }
        for (std::size_t k = 0; k < part; ++k) {
            steps[w.queue[k]] = w.steps[k];
            drags[w.queue[k]] = w.drags[k];
        }
        for (std::size_t p : w.probesHere)
            w.found.probes[p] = figures(probeIndex[p], part);
        w.found.done += part;
        doneSoFar.fetch_add(part, std::memory_order_relaxed);
        partsSoFar.fetch_add(1, std::memory_order_relaxed);
    }

    // The part of the seed searched by every thread, level by level; its placements are those
    // left large or given back, no other search being under way.
    void searchTogether(std::size_t seed) {
        worker& lead = *workers[0];
        const std::size_t jobs = workers.size();
        if (numberOf.empty())
            numberOf.assign(result.placements, 0);
        lead.queue.assign(1, static_cast<std::uint32_t>(seed));
        lead.solved.clear();
        __atomic_store_n(&owner[seed], together, __ATOMIC_RELAXED);
        numberOf[seed] = 0;
        lead.sp.load(lead.at, keyAt(seed));
        if (lead.at.good == l.slots() && l.fixedGood)
            lead.solved.push_back(0);
        for (const auto& w : workers)
            w->edges.clear();
        auto expand = [&](std::size_t t, std::size_t i) {
            worker& w = *workers[t];
            w.sp.load(w.at, keyAt(lead.queue[i]));
            auto reach = [&](int h, int, const std::uint16_t*, const std::uint64_t* key, bool goal,
                             int slot) {
                const std::size_t j = find(key);
                std::uint8_t o = __atomic_load_n(&owner[j], __ATOMIC_ACQUIRE);
                while (o != together)
                    if (__atomic_compare_exchange_n(&owner[j], &o, together, false,
                                                    __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
                        w.fresh.push_back(static_cast<std::uint32_t>(j));
                        if (goal)
                            w.freshSolved.push_back(static_cast<std::uint32_t>(j));
                        break;
                    }
                w.edges.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j),
                                   static_cast<std::uint16_t>(h),
                                   static_cast<std::uint16_t>(slot)});
                return true;
            };
            w.sp.forEachStep(w.at, -1, reach);
            progress(w);
        };
        // The placements first reached in a level numbered in the order of the threads.
        auto next = [&] {
            for (const auto& w : workers) {
                for (std::uint32_t j : w->fresh) {
                    numberOf[j] = static_cast<std::uint32_t>(lead.queue.size());
                    lead.queue.push_back(j);
                }
                for (std::uint32_t j : w->freshSolved)
                    lead.solved.push_back(numberOf[j]);
                w->fresh.clear();
                w->freshSolved.clear();
            }
            return lead.queue.size();
        };
        levelByLevel(jobs, 0, 1, stopped, expand, next);
        if (stopped)
            return;
        wholePart(lead, together, [&] {
            turnEdgesRound();
            stepDistancesTogether();
            dragDistancesTogether();
        });
    }

    // The steps the threads found in a part searched together, by the placement they lead to,
    // each thread turning its own round.
    void turnEdgesRound() {
        worker& lead = *workers[0];
        const std::size_t part = lead.queue.size();
        lead.movesInto.assign(part + 1, 0);
        std::uint32_t* into = lead.movesInto.data();
        onThreads(workers.size(), [&](std::size_t t) {
            for (const edge& e : workers[t]->edges)
                __atomic_fetch_add(&into[numberOf[e.to] + 1], 1, __ATOMIC_RELAXED);
        });
        for (std::size_t k = 0; k < part; ++k)
            into[k + 1] += into[k];
        lead.back.resize(into[part]);
        lead.fill.assign(lead.movesInto.begin(), lead.movesInto.end() - 1);
        std::uint32_t* fill = lead.fill.data();
        onThreads(workers.size(), [&](std::size_t t) {
            worker& w = *workers[t];
            for (const edge& e : w.edges)
                lead.back[__atomic_fetch_add(&fill[numberOf[e.to]], 1, __ATOMIC_RELAXED)] = {
                    e.from, e.heldFrom, e.heldTo};
        });
        for (const auto& w : workers) {
            w->edges.clear();
            w->edges.shrink_to_fit();
        }
    }

    // stepDistances on every thread, level by level.
    void stepDistancesTogether() {
        worker& lead = *workers[0];
        lead.order.assign(lead.solved.begin(), lead.solved.end());
        for (std::uint32_t k : lead.solved)
            lead.steps[k] = 0;
        auto expand = [&](std::size_t t, std::size_t i) {
            const std::uint32_t k = lead.order[i];
            const std::uint16_t d = lead.steps[k];
            checkDepth(d);
            const std::uint16_t further = static_cast<std::uint16_t>(d + 1);
            for (std::uint32_t e = lead.movesInto[k]; e < lead.movesInto[k + 1]; ++e) {
                const std::uint32_t from = lead.back[e].to;
                std::uint16_t was = unreached;
                if (__atomic_load_n(&lead.steps[from], __ATOMIC_RELAXED) == unreached &&
                    __atomic_compare_exchange_n(&lead.steps[from], &was, further, false,
                                                __ATOMIC_RELAXED, __ATOMIC_RELAXED))
                    workers[t]->fresh.push_back(from);
            }
        };
        levelByLevel(workers.size(), 0, lead.order.size(), stopped, expand,
                     [&] { return gatherFresh(lead.order); });
        lead.found.stranded += lead.queue.size() - lead.order.size();
    }

    // What the threads found first in a level, put after it.
    std::size_t gatherFresh(budgetVector<std::uint32_t>& order) {
        for (const auto& w : workers) {
            order.insert(order.end(), w->fresh.begin(), w->fresh.end());
            w->fresh.clear();
        }
        return order.size();
    }

    placementFigures figures(std::size_t i, std::size_t part) const {
        placementFigures f;
        f.steps = steps[i] == unreached ? -1 : steps[i];
        f.drags = drags[i] == unreached ? -1 : drags[i];
        f.part = part;
        return f;
    }

    // The part's steps by the placement they lead to. A step back is a step turned round, with
    // every set of blocks it may have pushed: the steps forwards hold them all.
    void turnMovesRound(worker& w) {
        const std::size_t part = w.queue.size();
        w.movesFrom.push_back(static_cast<std::uint32_t>(w.moves.size()));
        w.movesInto.assign(part + 1, 0);
        for (const move& m : w.moves)
            ++w.movesInto[m.to + 1];
        for (std::size_t k = 0; k < part; ++k)
            w.movesInto[k + 1] += w.movesInto[k];
        w.back.resize(w.moves.size());
        w.fill.assign(w.movesInto.begin(), w.movesInto.end() - 1);
        for (std::uint32_t from = 0; from < part; ++from)
            for (std::uint32_t e = w.movesFrom[from]; e < w.movesFrom[from + 1]; ++e) {
                const move& m = w.moves[e];
                w.back[w.fill[m.to]++] = {from, m.heldFrom, m.heldTo};
            }
    }

    static void checkDepth(std::uint16_t d) {
        if (d + 1 == unreached)
            throw std::overflow_error("a part needs more moves than the tables hold");
    }

    // Fewest steps from each placement of the part to a solved one: a search from all the
    // solved ones at once, along the steps backwards.
    void stepDistances(worker& w) {
        w.order.assign(w.solved.begin(), w.solved.end());
        for (std::uint32_t k : w.solved)
            w.steps[k] = 0;
        for (std::size_t i = 0; i < w.order.size(); ++i) {
            const std::uint32_t k = w.order[i];
            const std::uint16_t d = w.steps[k];
            checkDepth(d);
            for (std::uint32_t e = w.movesInto[k]; e < w.movesInto[k + 1]; ++e) {
                const std::uint32_t from = w.back[e].to;
                if (w.steps[from] == unreached) {
                    w.steps[from] = static_cast<std::uint16_t>(d + 1);
                    w.order.push_back(from);
                }
            }
        }
        w.found.stranded += w.queue.size() - w.order.size();
    }

    // Fewest drags. A drag back of a block is every placement its steps back lead to one after
    // another, so that from any placement of it the same block's drags back reach no further:
    // each placement's steps back are taken once a block (`flooded`, by the block's slot in the
    // placement's key), and a placement's distance is the least of the drags that reach it.
    void dragDistances(worker& w) {
        const std::size_t slots = beginDrags(w);
        auto firstFlood = [&](std::uint32_t k, std::uint16_t held) {
            char& f = w.flooded[k * slots + held];
            const bool first = f == 0;
            f = 1;
            return first;
        };
        for (std::size_t i = 0; i < w.order.size(); ++i) {
            const std::uint32_t start = w.order[i];
            const std::uint16_t d = w.drags[start];
            checkDepth(d);
            dragsBack(w, w, start, firstFlood, [&](std::uint32_t k) {
                if (w.drags[k] == unreached) {
                    w.drags[k] = static_cast<std::uint16_t>(d + 1);
                    w.order.push_back(k);
                }
            });
        }
    }

    // The solved placements at no drag, nothing flooded; the slots of a placement's flood marks.
    std::size_t beginDrags(worker& w) const {
        const std::size_t slots = static_cast<std::size_t>(l.slots());
        w.flooded.assign(w.queue.size() * slots, 0);
        w.order.assign(w.solved.begin(), w.solved.end());
        for (std::uint32_t k : w.solved)
            w.drags[k] = 0;
        return slots;
    }

    // The drags back from placement `start` of the part in `part`, on w's stack: reached(k) for
    // each placement they reach, the steps back of each pair of a placement and a held block
    // taken once (when firstFlood says it is the first time).
    template <class F, class R>
    static void dragsBack(const worker& part, worker& w, std::uint32_t start, F& firstFlood,
                          R reached) {
        for (std::uint32_t e = part.movesInto[start]; e < part.movesInto[start + 1]; ++e) {
            if (!firstFlood(start, part.back[e].heldTo))
                continue;
            w.drag.clear();
            w.drag.push_back({start, part.back[e].heldTo});
            for (std::size_t n = 0; n < w.drag.size(); ++n) {
                const auto [k, held] = w.drag[n];
                for (std::uint32_t b = part.movesInto[k]; b < part.movesInto[k + 1]; ++b) {
                    const move& m = part.back[b];
                    if (m.heldTo != held)
                        continue;
                    if (firstFlood(m.to, m.heldFrom))
                        w.drag.push_back({m.to, m.heldFrom});
                    reached(m.to);
                }
            }
        }
    }

    // dragDistances on every thread, level by level: the drags back from the placements of one
    // distance are shared out, each pair of a placement and a held block flooded once.
    void dragDistancesTogether() {
        worker& lead = *workers[0];
        const std::size_t slots = beginDrags(lead);
        // Read first: most pairs are flooded already, and a read costs less than an exchange.
        auto firstFlood = [&](std::uint32_t k, std::uint16_t held) {
            char& f = lead.flooded[k * slots + held];
            return __atomic_load_n(&f, __ATOMIC_RELAXED) == 0 &&
                   __atomic_exchange_n(&f, 1, __ATOMIC_RELAXED) == 0;
        };
        auto expand = [&](std::size_t t, std::size_t i) {
            worker& w = *workers[t];
            const std::uint32_t start = lead.order[i];
            const std::uint16_t d = lead.drags[start];
            checkDepth(d);
            const std::uint16_t further = static_cast<std::uint16_t>(d + 1);
            dragsBack(lead, w, start, firstFlood, [&](std::uint32_t k) {
                std::uint16_t was = unreached;
                if (__atomic_load_n(&lead.drags[k], __ATOMIC_RELAXED) == unreached &&
                    __atomic_compare_exchange_n(&lead.drags[k], &was, further, false,
                                                __ATOMIC_RELAXED, __ATOMIC_RELAXED))
                    w.fresh.push_back(k);
            });
        };
        levelByLevel(workers.size(), 0, lead.order.size(), stopped, expand,
                     [&] { return gatherFresh(lead.order); });
    }

    std::vector<std::uint64_t> classKey(S& space, const std::uint64_t* key) const {
        std::vector<std::uint16_t> at(l.slots()), image(l.slots());
        space.decode(key, at.data());
        std::vector<std::uint64_t> least(key, key + words), other(words);
        for (std::size_t t = 1; t < syms.size(); ++t) {
            std::vector<int> filled(l.kinds.size(), 0);
            for (int s = 0; s < l.slots(); ++s) {
                const int k = l.slotKind[s];
                const int to = syms[t].kindTo[k];
                image[l.kinds[to].first + filled[to]++] = syms[t].placeTo[k][at[s]];
            }
            space.encode(image.data(), true, other.data());
            if (other < least)
                least = other;
        }
        return least;
    }

    // Keeps the hardest placements of a part that may still rank among the positions kept.
    void gather(worker& w, std::size_t part) {
        const bool bySteps = options.metric == stepMetric::steps;
        for (std::size_t k = 0; k < part; ++k) {
            if (w.steps[k] == unreached)
                continue;
            w.found.hardestSteps = std::max<int>(w.found.hardestSteps, w.steps[k]);
            w.found.hardestDrags = std::max<int>(w.found.hardestDrags, w.drags[k]);
            const int rank = bySteps ? w.steps[k] : w.drags[k];
            const int other = bySteps ? w.drags[k] : w.steps[k];
            if (rank < w.threshold)
                continue;
            w.kept.push_back({rank, other, part, classKey(w.sp, keyAt(w.queue[k]))});
            if (w.kept.size() > 4 * options.count + 1024)
                prune(w.kept, w.threshold);
        }
    }

    // The best `count` of the candidates, one of each key; `threshold` the rank below which
    // none can join them.
    void prune(std::vector<candidate>& candidates, int& threshold) const {
        std::sort(candidates.begin(), candidates.end(), better);
        candidates.erase(
            std::unique(candidates.begin(), candidates.end(),
                        [](const candidate& a, const candidate& b) { return a.key == b.key; }),
            candidates.end());
        if (candidates.size() > options.count)
            candidates.resize(options.count);
        if (candidates.size() == options.count && !candidates.empty())
            threshold = candidates.back().rank;
    }

    // The template with its blocks on the places of a key.
    cellBoard positionOf(const std::vector<std::uint64_t>& key) const {
        std::vector<std::uint16_t> at(l.slots());
        sp.decode(key.data(), at.data());
        cellBoard b = templ;
        for (int s = 0; s < l.slots(); ++s) {
            piece& p = b.pieces[l.slotPiece[s]];
            cell top = p.squares[0];
            for (cell c : p.squares)
                if (c.y < top.y || (c.y == top.y && c.x < top.x))
                    top = c;
            const cell anchor = l.anchorCell(s, at[s]);
            for (cell& c : p.squares)
                c = {anchor.x + c.x - top.x, anchor.y + c.y - top.y};
        }
        return b;
    }

    void finish() {
        int threshold = 0;
        prune(kept, threshold);
        for (const candidate& c : kept) {
            const bool bySteps = options.metric == stepMetric::steps;
            placementFigures f;
            f.steps = bySteps ? c.rank : c.other;
            f.drags = bySteps ? c.other : c.rank;
            f.part = c.part;
            result.hardest.push_back({positionOf(c.key), f});
        }
    }

    // Placements a thread takes seeds from at a time.
    static constexpr std::size_t seedRun = 1024;
    // What `owner` holds of a placement: no search yet, its part searched, or 1 + the thread
    // searching it.
    static constexpr std::uint8_t unclaimed = 0;
    static constexpr std::uint8_t finished = 255;
    static constexpr std::uint8_t leftLarge = 254; // its part left for all the threads
    static constexpr std::uint8_t together = 253;  // its part searched by all the threads

public:
    std::vector<symmetry> syms;

private:
    S& sp;
    const layout& l;
    const cellBoard& templ;
    const generateOptions& options;
    int words;
    budgetVector<std::uint64_t> keys;
    int bucketBits = 0;
    int bucketShift = 63;
    budgetVector<std::uint32_t> buckets;
    std::vector<board> usefulPlaces; // by kind: the region cells of its useful places
    budgetVector<std::uint8_t> owner;
    budgetVector<std::uint16_t> steps;
    budgetVector<std::uint16_t> drags;
    memoryBudget& budget;
    std::vector<std::size_t> probeIndex;
    std::vector<std::unique_ptr<worker>> workers;
    std::vector<std::size_t> largeSeeds; // of the parts left for all the threads
    // By placement, in a part searched by all the threads: its number there.
    budgetVector<std::uint32_t> numberOf;
    std::atomic<std::size_t> nextSeed{0};
    std::atomic<std::size_t> doneSoFar{0};
    std::atomic<std::size_t> partsSoFar{0};
    std::atomic<bool> stopped{false};
    std::mutex stopping;
    generateEnd ending = generateEnd::done;
    std::vector<candidate> kept;
    generateResult result;
};

} // namespace

std::string generateProblem(const cellBoard& board) {
    return searchProblem(board);
}

generateResult generate(const cellBoard& board, const generateOptions& options) {
    return engine::onBoard(
        board, options.classic, options.maxMemory, [&](auto& sp, memoryBudget& budget) {
            generation<std::remove_reference_t<decltype(sp)>> g(sp, board, options, budget);
            g.syms = symmetries(board, sp.lay);
            return g.run();
        });
}
