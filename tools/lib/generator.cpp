// Every placement of a template's blocks, its parts, and each placement's distance to a solved
// one, searched backwards from all the solved placements of a part at once.
#include "generator.hpp"

#include "engine.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

using engine::layout;

// Doubles as the mark for "no distance yet" in steps and drags, so the largest distance those
// tables can hold is 65534; distances stops the search before it would write 65535.
const std::uint16_t unreached = std::numeric_limits<std::uint16_t>::max();

// A symmetry of the board: what it makes of each kind and of each of its places.
struct symmetry {
    // Indexed by kind. The values in placeTo[k] are indices into the domain of kind kindTo[k], not
    // of k itself.
    std::vector<int> kindTo;
    std::vector<std::vector<std::uint16_t>> placeTo; // by kind, by domain index
};

// Cases 1 to 3 keep the axes, and 4 to 7 swap x with y, so the latter map the board onto itself
// only when it is square. Cases 6 and 7 undo each other: on a 4 by 4 board case 6 takes (1,0) to
// (3,1), and case 7 takes (3,1) back to (1,0).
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
    // A turn that swaps the axes must swap directions 1 and 2 as well (3 - 1 = 2, 3 - 2 = 1);
    // other values stay as they are.
    if (t >= 4 && (p.direction == 1 || p.direction == 2))
        q.direction = 3 - p.direction;
    for (cell& c : q.squares)
        c = turn(t, c, width, height);
    for (std::vector<cell>& targets : q.targets)
        for (cell& c : targets)
            c = turn(t, c, width, height);
    return q;
}

// Compares how many members the kinds have, not which, since a symmetry may carry one set of
// blocks onto another set of the same size.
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
    // Both lists are sorted so that they compare as sets: the order in which a turn produces the
    // cells doesn't matter, but each cell must land on one of the same solidity.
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
            // The description comes from a single sample piece, so the members are copied over for
            // sameKind to compare the numbers of blocks.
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
                // Starts beyond every cell of the board, so the first square looked at replaces
                // it.
                cell top{board.width, board.height};
                for (cell o : l.kinds[k].shape) {
                    const cell c =
                        turn(t, {anchor.x + o.x, anchor.y + o.y}, board.width, board.height);
                    // The anchor has to be found afresh, as another square may become the topmost,
                    // leftmost one. On a board 4 wide, a block on (0,0) and (1,0) mirrored by case
                    // 1 covers (3,0) and (2,0); its new anchor is (2,0), the image of the square
                    // that was not the anchor.
                    if (c.y < top.y || (c.y == top.y && c.x < top.x))
                        top = c;
                }
                const int r = l.regionCell(top);
                const int i = r < 0 ? -1 : l.kinds[to].domainOf[r];
                holds = holds && i >= 0;
                // The 0 put in for a missing place is never used: holds is false by then and the
                // whole symmetry is dropped.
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

// Puts the larger distance first. The last tie goes to the smaller key, which makes the order
// independent of when candidates were found and brings equal keys with equal figures together, as
// the std::unique in prune needs.
bool better(const candidate& a, const candidate& b) {
    if (a.rank != b.rank)
        return a.rank > b.rank;
    if (a.other != b.other)
        return a.other > b.other;
    return a.key < b.key;
}

template <class S> class generation {
public:
    using board = typename S::board;

    generation(S& sp, const cellBoard& templ, const generateOptions& options, memoryBudget& budget)
        : sp(sp), l(sp.lay), templ(templ), options(options), words(l.words),
          keys(budgetAllocator<std::uint64_t>(budget)),
          buckets(budgetAllocator<std::uint32_t>(budget)),
          seen(budgetAllocator<std::uint64_t>(budget)),
          flooded(budgetAllocator<std::uint64_t>(budget)),
          drag(budgetAllocator<std::pair<std::uint32_t, int>>(budget)),
          steps(budgetAllocator<std::uint16_t>(budget)),
          drags(budgetAllocator<std::uint16_t>(budget)),
          queue(budgetAllocator<std::uint32_t>(budget)),
          hints(budgetAllocator<std::uint16_t>(budget)), budget(budget) {}

    generateResult run() {
        result.probes.assign(options.probes.size(), placementFigures());
        // The order matters: index counts the keys enumerate made, probeKeys looks keys up through
        // the buckets, and searchParts reads the probes' numbers as each part ends.
        try {
            enumerate();
            index();
            probeKeys();
            searchParts();
        } catch (const std::bad_alloc&) {
            result.end = generateEnd::memoryLimit;
        } catch (const std::overflow_error&) {
            result.end = generateEnd::tooDeep;
        }
        // Also reached after an exception, so a search cut short still returns the hardest
        // placements gathered from the parts before it stopped.
        finish();
        result.memory = budget.peak();
        return result;
    }

private:
    const std::uint64_t* keyAt(std::size_t i) const { return keys.data() + i * words; }

    // Every placement, in the order of their keys: the blocks of each kind in order of place,
    // each on a place from which it alone could reach its targets, none over a block it
    // collides with. A first pass counts them, so that the table is made once.
    void enumerate() {
        std::vector<std::uint16_t> at(l.slots());
        // One set of covers and one partial key per depth, so going back to a shallower block
        // needs no undoing: the next place simply overwrites the deeper entries.
        std::vector<board> cover((l.slots() + 1) * l.groups);
        std::vector<std::uint64_t> key((l.slots() + 1) * words, 0);
        const int last = l.slots() - 1;
        std::size_t count = 0;
        bool fill = false;
        auto place = [&](auto&& self, int i) -> void {
            const engine::kind& k = l.kinds[l.slotKind[i]];
            const int g = sp.groupOf(i);
            const board* here = &cover[i * l.groups];
            board* next = &cover[(i + 1) * l.groups];
            const std::uint64_t* partial = &key[i * words];
            std::uint64_t* longer = &key[(i + 1) * words];
            // Group 0 of the cover holds the squares of all blocks placed so far. A block of group
            // 0 collides with all of them; one of another group may overlap blocks of its own
            // group, so their squares are taken out.
            const board stop = g == 0 ? here[0] : here[0] & ~here[g];
            // Alike blocks take places in rising order, so that swapping them gives no second
            // placement. With places 0 to 2, two blocks of group 0 try (0,1), (0,2) and (1,2); in
            // another group they may share a place, so (0,0), (1,1) and (2,2) are tried too.
            const int first = i > k.first ? at[i - 1] + (g == 0 ? 1 : 0) : 0;
            for (int a = first; a < static_cast<int>(k.domain.size()); ++a) {
                if (!k.useful[a] || sp.maskOf(i, a).meets(stop))
                    continue;
                at[i] = static_cast<std::uint16_t>(a);
                if (i == last && !fill) {
                    ++count;
                    continue;
                }
                // The partial key is copied anew for each place, as the bits of the place tried
                // before would otherwise stay in under the OR below.
                for (int w = 0; w < words; ++w)
                    longer[w] = partial[w];
                longer[l.slotWord[i]] |= static_cast<std::uint64_t>(a) << l.slotShift[i];
                if (i == last) {
                    keys.insert(keys.end(), longer, longer + words);
                    continue;
                }
                const board& m = sp.maskOf(i, a);
                for (int h = 0; h < l.groups; ++h)
                    next[h] = here[h];
                next[0] |= m;
                if (g != 0)
                    next[g] |= m;
                self(self, i + 1);
            }
        };
        place(place, 0);
        result.placements = count;
        // The exact size avoids growing the table, which would need the old and the new copy in
        // memory at the same time.
        keys.reserve(count * words);
        fill = true;
        place(place, 0);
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
        seen.assign((n + 63) / 64, 0);
        if (!options.classic)
            flooded.assign((n * l.slots() + 63) / 64, 0);
        steps.assign(n, unreached);
        drags.assign(n, unreached);
    }

    static const std::size_t none = ~std::size_t(0);
    // Finds the first key in the bucket that is not less than the one sought, then checks that it
    // is equal. An empty bucket gives none at once.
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

    bool wasSeen(std::size_t i) const { return seen[i / 64] >> (i % 64) & 1; }
    void markSeen(std::size_t i) { seen[i / 64] |= std::uint64_t(1) << (i % 64); }
    // Marks the placement and the block, by its slot in the placement's key; false when marked.
    bool markFlooded(std::size_t i, int slot) {
        const std::size_t b =
            i * static_cast<std::size_t>(l.slots()) + static_cast<std::size_t>(slot);
        const std::uint64_t bit = std::uint64_t(1) << (b % 64);
        if (flooded[b / 64] & bit)
            return false;
        flooded[b / 64] |= bit;
        return true;
    }

    // The placement of each probe, if it is one.
    void probeKeys() {
        std::vector<std::uint16_t> at(l.slots());
        std::vector<std::uint64_t> key(words);
        for (const cellBoard& probe : options.probes) {
            // Pieces are matched by their index, so a probe must list them in the template's
            // order. A block off its domain clears fits; blocks that overlap where they may not
            // give a key that isn't in the table. Either way the probe gets none, and its figures
            // keep part 0.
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

    void progress() {
        // Calls back once in 65536 ticks. The count runs on through both kinds of search and from
        // part to part, so many small parts don't each cause a call.
        if (options.onProgress && (++ticks & 0xffff) == 0)
            options.onProgress(result.done, result.parts);
    }

    void searchParts() {
        typename S::state at = sp.fresh();
        std::vector<std::uint32_t> solved;
        for (std::size_t seed = 0; seed < result.placements; ++seed) {
            if (wasSeen(seed))
                continue;
            // The part: every placement that moves lead to from the seed; every move can be
            // undone by moves, so these are all the placements that lead to it too.
            ++result.parts;
            queue.clear();
            hints.clear();
            solved.clear();
            queue.push_back(static_cast<std::uint32_t>(seed));
            hints.push_back(0);
            markSeen(seed);
            sp.load(at, keyAt(seed));
            if (at.good == l.slots() && l.fixedGood)
                solved.push_back(static_cast<std::uint32_t>(seed));
            for (std::size_t i = 0; i < queue.size(); ++i) {
                if (i > 0)
                    sp.load(at, keyAt(queue[i]));
                const int hint = hints[i] - 1;
                auto reach = [&](int h, int d, const std::uint16_t* to, const std::uint64_t* key,
                                 bool goal) {
                    const std::size_t j = find(key);
                    if (!wasSeen(j)) {
                        markSeen(j);
                        queue.push_back(static_cast<std::uint32_t>(j));
                        hints.push_back(sp.hint(to, h, d));
                        if (goal)
                            solved.push_back(static_cast<std::uint32_t>(j));
                    }
                    return true;
                };
                sp.forEachStep(at, options.classic && hint >= 0 ? hint ^ 1 : -1, reach);
                progress();
            }
            const std::size_t part = queue.size();
            if (!solved.empty()) {
                ++result.solvableParts;
                distances(solved, steps, stepMetric::steps, part);
                if (options.classic)
                    distances(solved, drags, stepMetric::drags, part);
                else
                    dragDistances(solved, part);
                gather(part);
            }
            for (std::size_t p = 0; p < probeIndex.size(); ++p)
                if (probeIndex[p] != none && result.probes[p].part == 0 && wasSeen(probeIndex[p]))
                    result.probes[p] = figures(probeIndex[p], part);
            result.done += part;
        }
    }

    placementFigures figures(std::size_t i, std::size_t part) const {
        placementFigures f;
        f.steps = steps[i] == unreached ? -1 : steps[i];
        f.drags = drags[i] == unreached ? -1 : drags[i];
        f.part = part;
        return f;
    }

    // Fewest moves from each placement of the part to a solved one: a search from all the
    // solved ones at once, by moves backwards. After a move back the same block's drag back
    // (or, under the classic rules, its step forwards) finds nothing new, and is skipped.
    void distances(const std::vector<std::uint32_t>& solved, budgetVector<std::uint16_t>& dist,
                   stepMetric metric, std::size_t part) {
        typename S::state at = sp.fresh();
        queue.assign(solved.begin(), solved.end());
        hints.assign(solved.size(), 0);
        // No clearing is needed between parts: no two parts share a placement, so the entries of
        // this one are still unreached.
        for (std::uint32_t s : solved)
            dist[s] = 0;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const std::uint16_t d = dist[queue[i]];
            // A neighbour of a placement at 65534 would be given 65535, the mark for unreached,
            // and would look unvisited forever.
            if (d + 1 == unreached)
                throw std::overflow_error("a part needs more moves than the tables hold");
            sp.load(at, keyAt(queue[i]));
            const int hint = hints[i] - 1;
            auto reach = [&](int h, int dir, const std::uint16_t* to, const std::uint64_t* key,
                             bool) {
                const std::size_t j = find(key);
                // The queue is first in, first out, so placements come off it in order of distance
                // and the first distance written is the least.
                if (dist[j] == unreached) {
                    dist[j] = static_cast<std::uint16_t>(d + 1);
                    queue.push_back(static_cast<std::uint32_t>(j));
                    hints.push_back(sp.hint(to, h, dir));
                }
                return true;
            };
            if (metric == stepMetric::drags)
                sp.forEachDragBack(at, hint >= 0 ? hint / 4 : -1, reach);
            else if (options.classic)
                sp.forEachStep(at, hint >= 0 ? hint ^ 1 : -1, reach);
            else
                sp.forEachStepBack(at, reach);
            progress();
        }
        // Each placement enters the queue once at most, so its length is the number that reach a
        // solved one.
        result.stranded += part - queue.size();
    }

    // Fewest drags back under the pushing rules. A drag back of a block is every position its
    // steps back lead to one after another, pushes and all, so that from any position of it the
    // same block's drags back reach no further: each placement's steps back are taken once a
    // block (`flooded`), and a placement's distance is the least of the drags that reach it.
    void dragDistances(const std::vector<std::uint32_t>& solved, std::size_t part) {
        typename S::state at = sp.fresh();
        queue.assign(solved.begin(), solved.end());
        for (std::uint32_t s : solved)
            drags[s] = 0;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const std::uint16_t d = drags[queue[i]];
            if (d + 1 == unreached)
                throw std::overflow_error("a part needs more moves than the tables hold");
            for (int h = 0; h < l.slots(); ++h) {
                if (!markFlooded(queue[i], h))
                    continue;
                drag.clear();
                drag.push_back({queue[i], h});
                for (std::size_t k = 0; k < drag.size(); ++k) {
                    const int held = drag[k].second;
                    sp.load(at, keyAt(drag[k].first));
                    sp.forEachStepBackOf(
                        at, held,
                        [&](int, int, const std::uint16_t* to, const std::uint64_t* key, bool) {
                            const std::size_t j = find(key);
                            const int slot = sp.canonicalSlot(to, held);
                            if (markFlooded(j, slot))
                                drag.push_back({static_cast<std::uint32_t>(j), slot});
                            if (drags[j] == unreached) {
                                drags[j] = static_cast<std::uint16_t>(d + 1);
                                queue.push_back(static_cast<std::uint32_t>(j));
                            }
                            return true;
                        });
                }
            }
            progress();
        }
        result.stranded += part - queue.size();
    }

    // Gives the same key for all images of a placement under the symmetries, by taking the least
    // of their keys. The loop starts at 1 because the identity's image is the key itself.
    std::vector<std::uint64_t> classKey(const std::uint64_t* key) {
        std::vector<std::uint16_t> at(l.slots()), image(l.slots());
        sp.decode(key, at.data());
        std::vector<std::uint64_t> least(key, key + words), other(words);
        for (std::size_t t = 1; t < syms.size(); ++t) {
            std::vector<int> filled(l.kinds.size(), 0);
            for (int s = 0; s < l.slots(); ++s) {
                const int k = l.slotKind[s];
                const int to = syms[t].kindTo[k];
                // Blocks of a kind fill the slots of the kind they map to one after the other. If
                // that kind's first slot is 4, the first two blocks go to slots 4 and 5.
                image[l.kinds[to].first + filled[to]++] = syms[t].placeTo[k][at[s]];
            }
            sp.encode(image.data(), true, other.data());
            if (other < least)
                least = other;
        }
        return least;
    }

    // Keeps the hardest placements of a part that may still rank among the positions kept.
    // The queue holds the part's placements that reach a solved one, as the drags search
    // found them.
    void gather(std::size_t part) {
        const bool bySteps = options.metric == stepMetric::steps;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const std::uint32_t p = queue[i];
            if (steps[p] == unreached)
                continue;
            // The maxima are taken before the threshold test, so they cover placements that are
            // not kept.
            result.hardestSteps = std::max<int>(result.hardestSteps, steps[p]);
            result.hardestDrags = std::max<int>(result.hardestDrags, drags[p]);
            const int rank = bySteps ? steps[p] : drags[p];
            const int other = bySteps ? drags[p] : steps[p];
            // A rank equal to the threshold still passes, since the other distance or the key may
            // put it ahead of one already kept.
            if (rank < threshold)
                continue;
            kept.push_back({rank, other, part, classKey(keyAt(p))});
            // Letting the list grow well past the count saves sorting it for each new placement;
            // with a count of 10 it is pruned on reaching 1065 entries.
            if (kept.size() > 4 * options.count + 1024)
                prune();
        }
    }

    void prune() {
        std::sort(kept.begin(), kept.end(), better);
        kept.erase(
            std::unique(kept.begin(), kept.end(),
                        [](const candidate& a, const candidate& b) { return a.key == b.key; }),
            kept.end());
        if (kept.size() > options.count)
            kept.resize(options.count);
        // The threshold rises only once the list is full of distinct positions; before that, even
        // a low rank may earn a place. With a count of 0 the list is empty and has no last entry
        // to read.
        if (kept.size() == options.count && !kept.empty())
            threshold = kept.back().rank;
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
            // Shifts the whole block so that its top square lands on the anchor. With the top at
            // (2,1) and the anchor at (0,3), the square (3,1) goes to (1,3).
            const cell anchor = l.anchorCell(s, at[s]);
            for (cell& c : p.squares)
                c = {anchor.x + c.x - top.x, anchor.y + c.y - top.y};
        }
        return b;
    }

    void finish() {
        // Needed even after earlier prunings, as candidates added since then are unsorted and may
        // repeat one another.
        prune();
        for (const candidate& c : kept) {
            const bool bySteps = options.metric == stepMetric::steps;
            placementFigures f;
            // Turns rank and other back into steps and drags, the reverse of the choice made in
            // gather.
            f.steps = bySteps ? c.rank : c.other;
            f.drags = bySteps ? c.other : c.rank;
            f.part = c.part;
            result.hardest.push_back({positionOf(c.key), f});
        }
    }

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
    budgetVector<std::uint64_t> seen;
    budgetVector<std::uint64_t> flooded; // by placement and slot, under the pushing rules
    budgetVector<std::pair<std::uint32_t, int>> drag; // placements of one drag back, its block
    budgetVector<std::uint16_t> steps;
    budgetVector<std::uint16_t> drags;
    budgetVector<std::uint32_t> queue;
    budgetVector<std::uint16_t> hints;
    memoryBudget& budget;
    // Parallel to options.probes, with none for a probe that is no placement.
    std::vector<std::size_t> probeIndex;
    std::vector<candidate> kept;
    // The least rank still worth keeping. It starts at 0, which lets every distance through, and
    // only prune raises it.
    int threshold = 0;
    std::size_t ticks = 0;
    generateResult result;
};

} // namespace

std::string generateProblem(const cellBoard& board) {
    return searchProblem(board);
}

generateResult generate(const cellBoard& board, const generateOptions& options) {
    // The lambda is generic because the type of the space is chosen inside onBoard. The symmetries
    // are built from that space's own layout, so their kind and place numbers match the keys.
    return engine::onBoard(
        board, options.classic, options.maxMemory, [&](auto& sp, memoryBudget& budget) {
            generation<std::remove_reference_t<decltype(sp)>> g(sp, board, options, budget);
            g.syms = symmetries(board, sp.lay);
            return g.run();
        });
}
