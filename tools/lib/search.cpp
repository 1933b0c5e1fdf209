// Breadth-first search over whole-cell positions, with identical pieces stored as one.
#include "search.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <utility>

namespace {

// The place in this table is the direction number used by kind::moves, by `how` in search() and by
// the paths of flood(), all of which count on four entries. The order also settles which of
// several equally short solutions is found first.
const cell directions[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Spreads the input bits over the whole word, so that positions differing in one anchor start
// their probes far apart. Each step can be undone, so two different words give two different
// results.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// Positions of a fixed number of words, kept in insertion order (which makes it the search's
// queue as well) behind an open-addressing index.
class stateTable {
public:
    // The length of the index must stay a power of two, because a probe wraps round with `& mask`.
    // It starts at 1024 and grow() doubles it.
    explicit stateTable(std::size_t words) : words(words), index(1024, 0) {}

    std::size_t size() const { return count; }
    // Bytes held, and the most the next insert may allocate on top while it moves them.
    std::size_t bytes() const { return data.capacity() * 8 + index.capacity() * 4; }
    // New storage counts in full, since the old one lives until its contents are copied. With 512
    // positions in an index of 1024, (512 + 1) * 2 = 1026 exceeds 1024, so the next insert makes
    // an index of 2048 entries, or 8192 bytes.
    std::size_t growth() const {
        std::size_t more = 0;
        if ((count + 1) * 2 > index.size())
            more += index.size() * 2 * 4;
        if (data.size() + words > data.capacity())
            more += std::max(data.capacity() * 2, data.size() + words) * 8;
        return more;
    }
    // The pointer holds until the next insert, which may move the data. Decode or copy the
    // position before storing another.
    const std::uint64_t* at(std::size_t i) const { return data.data() + i * words; }

    // The position's number, and whether it was new.
    std::pair<std::size_t, bool> insert(const std::uint64_t* s) {
        // Keeps the index at most half full. Probes stay short, and the loop below is sure to meet
        // a free entry, without which it would not end for a new position.
        if ((count + 1) * 2 > index.size())
            grow();
        const std::size_t mask = index.size() - 1;
        for (std::size_t i = hash(s) & mask;; i = (i + 1) & mask) {
            const std::uint32_t entry = index[i];
            if (entry == 0) {
                index[i] = static_cast<std::uint32_t>(count + 1);
                data.insert(data.end(), s, s + words);
                return {count++, true};
            }
            // Different positions may probe the same entries, so the words themselves are
            // compared; trusting the hash would merge them.
            if (std::equal(s, s + words, at(entry - 1)))
                return {entry - 1, false};
        }
    }

    // Empties the table in time proportional to what it holds, not to its index.
    void clear() {
        // Entries are looked for by their number, without stopping at a free one, so the holes
        // left by those already cleared do no harm. The data must stay until the loop is done,
        // since the hashes come from it. Index and data keep their storage for the next use.
        const std::size_t mask = index.size() - 1;
        for (std::size_t n = 0; n < count; ++n) {
            std::size_t i = hash(at(n)) & mask;
            while (index[i] != n + 1)
                i = (i + 1) & mask;
            index[i] = 0;
        }
        data.clear();
        count = 0;
    }

private:
    std::size_t hash(const std::uint64_t* s) const {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (std::size_t w = 0; w < words; ++w)
            h = mix(h ^ s[w]);
        return static_cast<std::size_t>(h);
    }

    void grow() {
        std::vector<std::uint32_t> bigger(index.size() * 2, 0);
        const std::size_t mask = bigger.size() - 1;
        // The stored positions differ from one another, so it is enough to find a free entry. The
        // positions keep their numbers and just their index entries move.
        for (std::size_t n = 0; n < count; ++n) {
            std::size_t i = hash(at(n)) & mask;
            while (bigger[i] != 0)
                i = (i + 1) & mask;
            bigger[i] = static_cast<std::uint32_t>(n + 1);
        }
        index.swap(bigger);
    }

    std::size_t words;
    std::size_t count = 0;
    std::vector<std::uint64_t> data;
    std::vector<std::uint32_t> index; // position number + 1, 0 for a free entry
};

// Movable pieces that are the same in every way the rules and the targets look at.
struct kind {
    piece rule;                // direction and solidity
    std::vector<cell> shape;   // squares from the top-left square (the anchor)
    std::vector<char> allowed; // by anchor cell: every square on the board, none on a wall
    std::vector<char> good;    // by anchor cell: every square on one of its targets
    std::vector<int> moves;    // by anchor * 4 + direction: the anchor a step leads to, or -1
    int first = 0;             // its slots are first .. end-1
    int end = 0;
};

// A position is the anchor cell (y * width + x) of every movable piece, one slot each, slots
// grouped by kind. Within a kind the anchors are sorted when a position is stored.
class space {
public:
    // Sorts the movable pieces into kinds, builds the tables of each kind, then gives its pieces
    // consecutive slots. Slots therefore follow the order of the kinds, not that of the board, and
    // slotPiece leads back to the board. Fixed pieces and pieces without squares get no slot.
    space(const cellBoard& board, bool classic)
        : width(board.width), height(board.height), classic(classic) {
        const int cells = board.width * board.height;
        std::map<std::vector<int>, std::vector<std::size_t>> byKind;
        std::map<std::vector<int>, kind> kindOf;
        for (std::size_t i = 0; i < board.pieces.size(); ++i) {
            const piece& p = board.pieces[i];
            if (!p.movable || p.squares.empty())
                continue;
            kind k = describe(p);
            // Pieces with equal keys can be exchanged without changing the puzzle. A square adds
            // its offset, the number of its targets and then the targets; without the number, a
            // target could be taken for the offset of the next square.
            std::vector<int> key{k.rule.direction, k.rule.solidity};
            for (std::size_t s = 0; s < k.shape.size(); ++s) {
                key.push_back(k.shape[s].x);
                key.push_back(k.shape[s].y);
                key.push_back(static_cast<int>(k.rule.targets[s].size()));
                for (cell t : k.rule.targets[s]) {
                    key.push_back(t.x);
                    key.push_back(t.y);
                }
            }
            byKind[key].push_back(i);
            kindOf.emplace(key, k);
        }
        for (auto& [key, members] : byKind) {
            kind k = kindOf.at(key);
            k.first = static_cast<int>(slotPiece.size());
            k.allowed.assign(cells, 0);
            k.good.assign(cells, 0);
            const std::vector<char> wall = wallsFor(board, k.rule);
            for (int a = 0; a < cells; ++a) {
                bool allowed = true;
                bool good = true;
                for (std::size_t s = 0; s < k.shape.size(); ++s) {
                    // Worked out in x and y because cell numbers run on from row to row. On a
                    // board 5 wide, anchor 4 with a square one to the right gives x = 5, which is
                    // off the board, whereas 4 + 1 is the first cell of the next row. onBoard()
                    // comes before the wall table, which has no entry for such a cell.
                    const cell c{a % width + k.shape[s].x, a / width + k.shape[s].y};
                    allowed = allowed && onBoard(board, c) && !wall[c.y * width + c.x];
                    const std::vector<cell>& t = k.rule.targets[s];
                    good = good && (t.empty() || std::find(t.begin(), t.end(), c) != t.end());
                }
                k.allowed[a] = allowed;
                k.good[a] = allowed && good;
            }
            // Walls, edges and forbidden directions are settled here once, so that push() needs a
            // single lookup for them.
            k.moves.assign(4 * static_cast<std::size_t>(cells), -1);
            for (int a = 0; a < cells; ++a)
                for (int d = 0; d < 4; ++d) {
                    const cell to{a % width + directions[d].x, a / width + directions[d].y};
                    if (k.allowed[a] && allowsStep(k.rule, directions[d].x, directions[d].y) &&
                        onBoard(board, to) && k.allowed[to.y * width + to.x])
                        k.moves[4 * a + d] = to.y * width + to.x;
                }
            for (std::size_t i : members) {
                const piece& p = board.pieces[i];
                const cell top = topLeft(p);
                slotPiece.push_back(i);
                slotKind.push_back(static_cast<int>(kinds.size()));
                startAnchors.push_back(top.y * width + top.x);
                // The anchor need not be squares[0]. The offset lets firstSquare() report the
                // piece by its own first square.
                firstOffset.push_back({p.squares[0].x - top.x, p.squares[0].y - top.y});
                squareBase.push_back(squareCount);
                squareCount += static_cast<int>(p.squares.size());
            }
            k.end = static_cast<int>(slotPiece.size());
            kinds.push_back(k);
        }
        // A fixed piece cannot be brought to a target, so it is judged once. A single square off
        // its targets makes goal() refuse all positions, and search() then stops before it expands
        // the start.
        for (const piece& p : board.pieces)
            if (!p.movable)
                for (std::size_t s = 0; s < p.squares.size(); ++s) {
                    const std::vector<cell>& t = p.targets[s];
                    if (!t.empty() && std::find(t.begin(), t.end(), p.squares[s]) == t.end())
                        fixedGood = false;
                }
        // Looks for the fewest bits, at least one, that hold a cell number. 64 cells take 6 bits,
        // so 64 / 6 = 10 anchors fit in a word and 25 slots take (25 + 9) / 10 = 3 words. An
        // anchor is not split between two words.
        int bits = 1;
        while ((1LL << bits) < cells)
            ++bits;
        this->bits = bits;
        perWord = 64 / bits;
        words = std::max<std::size_t>(1, (slotPiece.size() + perWord - 1) / perWord);
        head.assign(cells, -1);
        next.assign(squareCount, -1);
        entrySlot.assign(squareCount, 0);
        mark.assign(slotPiece.size(), 0);
        scratch.resize(slotPiece.size());
    }

    std::size_t slots() const { return slotPiece.size(); }

    // Bytes of the tables made for the kinds of pieces, by far the largest part of the space.
    std::size_t bytes() const {
        // The tables keep their size once the constructor is done, so search() asks for this sum a
        // single time.
        std::size_t total = 0;
        for (const kind& k : kinds)
            total += k.allowed.capacity() + k.good.capacity() + k.moves.capacity() * sizeof(int);
        return total;
    }

    void encode(const std::vector<int>& anchors, bool canonical, std::uint64_t* out) {
        // Works on a copy, so the caller's slots keep their pieces. Sorted, two blocks of a kind
        // on 12 and 3 give the same words as on 3 and 12, and search() stores one position for
        // both. flood() leaves the order alone because it has to follow the held slot.
        scratch = anchors;
        if (canonical)
            for (const kind& k : kinds)
                std::sort(scratch.begin() + k.first, scratch.begin() + k.end);
        std::fill(out, out + words, 0);
        for (std::size_t i = 0; i < scratch.size(); ++i)
            out[i / perWord] |= static_cast<std::uint64_t>(scratch[i]) << (i % perWord * bits);
    }

    // Undoes encode() except for the sorting: from a canonical code the anchors come back in
    // sorted order, so a slot may then stand for another piece of its kind.
    void decode(const std::uint64_t* in, std::vector<int>& anchors) const {
        anchors.resize(slotPiece.size());
        const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
        for (std::size_t i = 0; i < anchors.size(); ++i)
            anchors[i] = static_cast<int>(in[i / perWord] >> (i % perWord * bits) & mask);
    }

    bool goal(const std::vector<int>& anchors) const {
        if (!fixedGood)
            return false;
        for (std::size_t i = 0; i < anchors.size(); ++i)
            if (!kinds[slotKind[i]].good[anchors[i]])
                return false;
        return true;
    }

    // Enters the squares of a position in the cells they cover, for `step`.
    void place(const std::vector<int>& anchors) {
        for (std::size_t i = 0; i < anchors.size(); ++i) {
            const std::vector<cell>& shape = kinds[slotKind[i]].shape;
            // Blocks that pass through each other may share a cell, so a cell holds a linked list:
            // head[c] is its first entry and next[] leads to the others. `head` must be -1
            // throughout before this call, or squares of an earlier position would still be found.
            for (std::size_t s = 0; s < shape.size(); ++s) {
                const int c = anchors[i] + shape[s].y * width + shape[s].x;
                const int e = squareBase[i] + static_cast<int>(s);
                entrySlot[e] = static_cast<int>(i);
                next[e] = head[c];
                head[c] = e;
            }
        }
    }

    // Must be given the anchors that place() was given. Clears the cells they cover rather than
    // the whole board; `next` can stay as it is, since place() writes it again.
    void lift(const std::vector<int>& anchors) {
        for (std::size_t i = 0; i < anchors.size(); ++i)
            for (cell o : kinds[slotKind[i]].shape)
                head[anchors[i] + o.y * width + o.x] = -1;
    }

    // One-cell step of the held slot, pushing every colliding piece in the way and what those
    // push in turn, all by the same step; fails as a whole on a wall, the board's edge or a
    // forbidden direction. The position must be placed. On success `moved` holds the slots
    // that take the step, the held one first.
    bool push(const std::vector<int>& anchors, int held, int dir, std::vector<int>& moved) {
        if (kinds[slotKind[held]].moves[4 * anchors[held] + dir] < 0)
            return false;
        // A new stamp unmarks all slots without touching them. When the counter wraps round to 0
        // the old marks are wiped, because they would match again as it climbs.
        if (++stamp == 0) {
            std::fill(mark.begin(), mark.end(), 0);
            stamp = 1;
        }
        moved.clear();
        moved.push_back(held);
        mark[held] = stamp;
        // `moved` is the queue as well as the result and grows during the loop, hence the index.
        // With A, B and C in a row and A stepping towards them, B is added and then C; if a wall
        // stands behind C, its lookup gives -1 and the push fails. `moved` is then partly filled,
        // so read it only after true.
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const int q = moved[i];
            const kind& k = kinds[slotKind[q]];
            const int to = k.moves[4 * anchors[q] + dir];
            if (to < 0)
                return false;
            for (cell o : k.shape)
                for (int e = head[to + o.y * width + o.x]; e >= 0; e = next[e]) {
                    const int r = entrySlot[e];
                    // The cells ahead may hold squares of the piece itself or of one already in
                    // the queue. The stamp skips both, so a slot is added once and the loop ends.
                    if (mark[r] == stamp || !collides(k.rule, kinds[slotKind[r]].rule))
                        continue;
                    if (classic)
                        return false;
                    mark[r] = stamp;
                    moved.push_back(r);
                }
        }
        return true;
    }

    void apply(std::vector<int>& anchors, int dir, const std::vector<int>& moved) const {
        // Adding to the cell number is right only for steps that push() has accepted: from the
        // last column, a step to the right would land on the next row.
        for (int q : moved)
            anchors[q] += shift(dir);
    }

    // The slot of the same kind as `slot` that stands on `anchor` in `anchors`.
    int find(int slot, int anchor, const std::vector<int>& anchors) const {
        // Storing a position sorts the slots of a kind, so a slot number does not carry over from
        // one position to another, but an anchor does. With no piece of the kind on `anchor`,
        // `slot` comes back unchanged.
        const kind& k = kinds[slotKind[slot]];
        for (int h = k.first; h < k.end; ++h)
            if (anchors[h] == anchor)
                return h;
        return slot;
    }

    int shift(int dir) const { return directions[dir].y * width + directions[dir].x; }

    cell firstSquare(const std::vector<int>& anchors, int slot) const {
        return {anchors[slot] % width + firstOffset[slot].x,
                anchors[slot] / width + firstOffset[slot].y};
    }

    int width;
    int height;
    bool classic;
    bool fixedGood = true;
    std::vector<kind> kinds;
    std::vector<std::size_t> slotPiece;
    std::vector<int> slotKind;
    std::vector<int> startAnchors;
    std::vector<cell> firstOffset; // the piece's first square from its anchor
    std::size_t words = 1;

private:
    // The top row decides first and then the left end, so lower squares can have a negative x
    // offset. The piece must have a square; the constructor has skipped those without.
    static cell topLeft(const piece& p) {
        cell top = p.squares[0];
        for (cell c : p.squares)
            if (c.y < top.y || (c.y == top.y && c.x < top.x))
                top = c;
        return top;
    }

    static kind describe(const piece& p) {
        kind k;
        // Other values than 1 and 2 become 0, so that they do not split pieces that are otherwise
        // equal into two kinds.
        k.rule.direction = p.direction == 1 || p.direction == 2 ? p.direction : 0;
        k.rule.solidity = p.solidity;
        const cell top = topLeft(p);
        std::vector<std::pair<cell, std::vector<cell>>> squares;
        for (std::size_t s = 0; s < p.squares.size(); ++s) {
            // Targets are sorted and freed of repeats, and the squares are ordered by offset with
            // their targets attached. Two like pieces whose squares or targets are listed in
            // another order thus get the same key.
            std::vector<cell> t = p.targets[s];
            std::sort(t.begin(), t.end(), before);
            t.erase(std::unique(t.begin(), t.end()), t.end());
            squares.push_back({{p.squares[s].x - top.x, p.squares[s].y - top.y}, t});
        }
        std::sort(squares.begin(), squares.end(),
                  [](const auto& a, const auto& b) { return before(a.first, b.first); });
        for (const auto& [offset, targets] : squares) {
            k.shape.push_back(offset);
            k.rule.targets.push_back(targets);
        }
        return k;
    }

    static bool before(cell a, cell b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

    int bits = 1;
    std::size_t perWord = 64;
    std::vector<int> squareBase;
    int squareCount = 0;
    std::vector<int> head; // by cell: first square entry covering it, -1 for none
    std::vector<int> next;
    std::vector<int> entrySlot;
    std::vector<unsigned> mark;
    unsigned stamp = 0;
    std::vector<int> scratch;
};

// Every position one hold of `held` reaches from `start`, start excluded, handed to `visit`
// with its number in `reached` until visit returns false. Slots keep their identity here.
template <class visitor>
bool flood(space& sp, stateTable& reached, std::vector<std::size_t>& from, std::vector<int>& by,
           const std::vector<int>& start, int held, visitor visit) {
    // Position 0 is the start and its own origin, so a walk back through `from` ends at 0. `from`
    // and `by` grow together with `reached` and share its numbers.
    reached.clear();
    from.assign(1, 0);
    by.assign(1, 0);
    std::vector<std::uint64_t> code(sp.words);
    sp.encode(start, false, code.data());
    reached.insert(code.data());
    std::vector<int> at;
    std::vector<int> to;
    std::vector<int> moved;
    for (std::size_t i = 0; i < reached.size(); ++i) {
        // Decoded into a copy, because the inserts below may move the data that reached.at(i)
        // points to. `reached` grows during the loop and serves as its queue.
        sp.decode(reached.at(i), at);
        sp.place(at);
        for (int d = 0; d < 4; ++d) {
            if (!sp.push(at, held, d, moved))
                continue;
            to = at;
            sp.apply(to, d, moved);
            sp.encode(to, false, code.data());
            const auto [n, isNew] = reached.insert(code.data());
            if (!isNew)
                continue;
            // Recorded before the visit, since the visitor may walk back from `n` at once, as
            // search() does to rebuild a drag.
            from.push_back(i);
            by.push_back(d);
            if (!visit(to, n)) {
                // This way out has to clear the cells as well, or the next place() would add to
                // what is left of this position.
                sp.lift(at);
                return false;
            }
        }
        sp.lift(at);
    }
    return true;
}

// Bytes a vector may allocate at its next push_back, while it still holds the old ones.
template <class T> std::size_t growthOf(const std::vector<T>& v) {
    // A full vector is taken to double, starting from one element; one with room left costs
    // nothing.
    return v.size() == v.capacity() ? std::max<std::size_t>(1, v.capacity() * 2) * sizeof(T) : 0;
}

} // namespace

// Returns an empty string for a board that can be searched. search() and stepPiece() do not repeat
// these tests, and space uses the cells as indices into its tables, so a square off the board
// would reach outside them.
std::string searchProblem(const cellBoard& board) {
    if (board.width <= 0 || board.height <= 0)
        return "the board has no cells";
    // Multiplied as long long, since the product of two large sides could overflow an int before
    // the comparison.
    if (static_cast<long long>(board.width) * board.height > mostCells)
        return "the board has too many cells to search";
    auto name = [](std::size_t i) { return "block " + std::to_string(i + 1); };
    bool anyMovable = false;
    for (std::size_t i = 0; i < board.pieces.size(); ++i) {
        const piece& p = board.pieces[i];
        if (!p.movable)
            continue;
        anyMovable = anyMovable || !p.squares.empty();
        for (std::size_t s = 0; s < p.squares.size(); ++s) {
            if (!onBoard(board, p.squares[s]))
                return name(i) + " has a square off the board at " + cellText(p.squares[s]);
            for (std::size_t t = 0; t < s; ++t)
                if (p.squares[t] == p.squares[s])
                    return name(i) + " has two squares on " + cellText(p.squares[s]);
        }
    }
    if (!anyMovable)
        return "no block can be moved";
    for (std::size_t i = 0; i < board.pieces.size(); ++i)
        for (std::size_t j = i + 1; j < board.pieces.size(); ++j) {
            const piece& a = board.pieces[i];
            const piece& b = board.pieces[j];
            // Overlaps are accepted between two fixed pieces and between pieces that do not
            // collide.
            if ((!a.movable && !b.movable) || !collides(a, b))
                continue;
            for (cell c : a.squares)
                if (std::find(b.squares.begin(), b.squares.end(), c) != b.squares.end())
                    return name(i) + " and " + name(j) + " overlap at " + cellText(c);
        }
    return std::string();
}

searchResult search(const cellBoard& board, const searchOptions& options) {
    space sp(board, options.classic);
    searchResult result;
    // The index stores a position's number + 1 in 32 bits and keeps 0 for a free entry, so the
    // number of positions is held below that range whatever maxStates asks for.
    const std::size_t limit =
        std::min<std::size_t>(options.maxStates, std::numeric_limits<std::uint32_t>::max() - 1);
    stateTable seen(sp.words);
    // The start has itself as parent, and the walk back from a solution stops at 0. `parent` and
    // `how` get one entry for each position added to `seen`.
    std::vector<std::uint32_t> parent{0};
    std::vector<std::uint32_t> how{0}; // slot * 4 + direction, the slot in the parent's order
    std::vector<std::uint64_t> code(sp.words);
    sp.encode(sp.startAnchors, true, code.data());
    seen.insert(code.data());

    std::size_t found = 0;
    bool solved = sp.goal(sp.startAnchors);
    // There is nothing to expand when a fixed piece is off its targets, or when the start is
    // already solved and the whole space is not wanted.
    bool stopped = !sp.fixedGood || (solved && !options.wholeSpace);
    bool full = false;
    bool outOfMemory = false;
    stateTable reached(sp.words);
    const std::size_t spaceBytes = sp.bytes();
    // What storing one more position may bring the search's memory to.
    auto nextBytes = [&] {
        return spaceBytes + seen.bytes() + seen.growth() + reached.bytes() +
               (parent.capacity() + how.capacity()) * 4 + growthOf(parent) + growthOf(how);
    };
    int depth = 0;
    std::size_t levelEnd = 1;
    // Stores a position reached from `head`; false once the search must stop.
    auto reach = [&](const std::vector<int>& to, std::size_t head, int slot, int dir) {
        // Tested before anything is stored, with the growth included, so that the limit is not
        // passed for a moment while a table is being moved.
        if (nextBytes() > options.maxMemory) {
            outOfMemory = true;
            stopped = true;
            return false;
        }
        sp.encode(to, true, code.data());
        std::size_t n;
        // The tables grow here. An allocation that fails leaves them as they were as far as the
        // count of positions goes: the search stops and tells how far it got.
        try {
            const auto [number, isNew] = seen.insert(code.data());
            if (!isNew)
                return true;
            n = number;
            parent.push_back(static_cast<std::uint32_t>(head));
            how.push_back(static_cast<std::uint32_t>(slot * 4 + dir));
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            stopped = true;
            return false;
        }
        // Positions are expanded in order of depth, so the first goal met is a nearest one, a move
        // further than the position being expanded. With wholeSpace the search goes on, and
        // `!solved` keeps later goals from replacing this one.
        if (!solved && sp.goal(to)) {
            solved = true;
            found = n;
            result.length = depth + 1;
            stopped = !options.wholeSpace;
        }
        // A solution that takes the last free place has already stopped the search and is not
        // reported as a full table.
        if (seen.size() >= limit && !stopped) {
            full = true;
            stopped = true;
        }
        return !stopped;
    };

    std::vector<std::size_t> from;
    std::vector<int> by;
    std::vector<int> at;
    std::vector<int> before;
    std::vector<int> to;
    std::vector<int> moved;
    for (std::size_t head = 0; head < seen.size() && !stopped; ++head) {
        // levelEnd is the first position of the next depth. If the start leads to 3 new positions,
        // `seen` holds 4 when head comes to 1: depth becomes 1 and levelEnd 4, so depth 2 begins
        // at position 4.
        if (head == levelEnd) {
            ++depth;
            levelEnd = seen.size();
            if (options.onDepth)
                options.onDepth(depth, seen.size());
        }
        sp.decode(seen.at(head), at);
        if (options.metric == stepMetric::steps) {
            // The block moved last goes first, so that among the shortest solutions the one
            // found tends to hold each block for longer.
            int first = 0;
            // The slot in `how` counts in the parent's order, so the block is found again by where
            // its step took it. On a board 10 wide with like blocks on 3 and 12, slot 0 steps down
            // to 13; the stored order is then 12, 13, and find() gives slot 1.
            if (head > 0) {
                sp.decode(seen.at(parent[head]), before);
                const int s = static_cast<int>(how[head] / 4);
                first = sp.find(s, before[s] + sp.shift(static_cast<int>(how[head] % 4)), at);
            }
            sp.place(at);
            const int slots = static_cast<int>(sp.slots());
            for (int i = 0; i < slots && !stopped; ++i) {
                const int s = (first + i) % slots;
                for (int d = 0; d < 4 && !stopped; ++d)
                    if (sp.push(at, s, d, moved)) {
                        to = at;
                        sp.apply(to, d, moved);
                        // The result can be ignored, because the loops around test `stopped`,
                        // which reach() sets whenever it returns false.
                        reach(to, head, s, d);
                    }
            }
            sp.lift(at);
        } else {
            // Whatever one hold of a block reaches counts as a single drag, however many cells it
            // takes. The direction stored is a plain 0; the path is worked out again for the
            // solution. flood() places and lifts by itself, so the position is not placed here.
            for (int s = 0; s < static_cast<int>(sp.slots()) && !stopped; ++s)
                flood(sp, reached, from, by, at, s, [&](const std::vector<int>& to, std::size_t) {
                    return reach(to, head, s, 0);
                });
        }
    }
    result.depth = depth;
    result.positions = seen.size();
    if (!solved || outOfMemory) {
        // What remains for `unsolvable` is a search that ran out of new positions, or a fixed
        // piece off its targets.
        result.end = full          ? searchEnd::stateLimit
                     : outOfMemory ? searchEnd::memoryLimit
                                   : searchEnd::unsolvable;
        return result;
    }
    result.end = searchEnd::solved;

    std::vector<std::size_t> chain;
    // Walks from the goal back to the start, which is left out, so the chain has one entry a move.
    // A start that is solved gives an empty chain and an empty solution.
    for (std::size_t n = found; n != 0; n = parent[n])
        chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    // Stored positions have their slots sorted and do not tell which of two like blocks moved. The
    // solution is replayed on unsorted anchors, where a slot stands for the same piece from
    // beginning to end.
    std::vector<int> concrete = sp.startAnchors;
    std::vector<int> canonical;
    int lastHeld = -1;
    std::set<int> pushed;
    // Plays one step on the concrete position and adds it to the solution.
    auto play = [&](int held, int dir, bool newDrag) {
        sp.place(concrete);
        sp.push(concrete, held, dir, moved);
        sp.lift(concrete);
        std::vector<int> to = concrete;
        sp.apply(to, dir, moved);
        // Counting steps, successive steps of one block join into one drag; counting drags,
        // newDrag opens an entry for each. The first square is taken from `concrete` before the
        // step changes it.
        if (newDrag || held != lastHeld) {
            result.solution.push_back({sp.slotPiece[held], sp.firstSquare(concrete, held), {}, 0});
            pushed.clear();
            lastHeld = held;
        }
        drag& last = result.solution.back();
        last.steps.push_back(directions[dir]);
        // moved[0] is the held block, so the count starts after it. The set makes a block pushed
        // on several steps of a drag count once.
        pushed.insert(moved.begin() + 1, moved.end());
        last.pushed = static_cast<int>(pushed.size());
        concrete = to;
    };
    for (std::size_t n : chain) {
        sp.decode(seen.at(parent[n]), canonical);
        const int s = static_cast<int>(how[n] / 4);
        // The slot belongs to the sorted order of the parent. Its anchor there leads to the piece
        // of the same kind that stands on that cell in the replay.
        const int held = sp.find(s, canonical[s], concrete);
        if (options.metric == stepMetric::steps) {
            play(held, static_cast<int>(how[n] % 4), false);
            continue;
        }
        std::vector<int> path;
        flood(sp, reached, from, by, concrete, held,
              [&](const std::vector<int>& to, std::size_t inner) {
                  std::vector<std::uint64_t> key(sp.words);
                  sp.encode(to, true, key.data());
                  // The replay has its own slot order, so both sides are compared in sorted form:
                  // like blocks may have changed places and the position still counts as reached.
                  if (!std::equal(key.begin(), key.end(), seen.at(n)))
                      return true;
                  // Collects the directions from the end back to the start, hence the reversal
                  // below. flood() goes breadth first, so no shorter path leads to this position.
                  for (std::size_t i = inner; i != 0; i = from[i])
                      path.push_back(by[i]);
                  return false;
              });
        std::reverse(path.begin(), path.end());
        for (std::size_t i = 0; i < path.size(); ++i)
            play(held, path[i], i == 0);
    }
    return result;
}

bool stepPiece(cellBoard& board, std::size_t piece, cell direction, bool classic) {
    space sp(board, classic);
    // A fixed piece has no slot, and a direction other than a one-cell step along an axis is not
    // in the table; both give false. The board must meet the same conditions as for search().
    const auto slot = std::find(sp.slotPiece.begin(), sp.slotPiece.end(), piece);
    const auto dir = std::find(std::begin(directions), std::end(directions), direction);
    if (slot == sp.slotPiece.end() || dir == std::end(directions))
        return false;
    std::vector<int> moved;
    sp.place(sp.startAnchors);
    const bool done = sp.push(sp.startAnchors, static_cast<int>(slot - sp.slotPiece.begin()),
                              static_cast<int>(dir - std::begin(directions)), moved);
    sp.lift(sp.startAnchors);
    if (!done)
        return false;
    // The pushed pieces move along with the held one. The board is changed only after the push has
    // succeeded, so a refused step leaves it as it was.
    for (int q : moved)
        for (cell& c : board.pieces[sp.slotPiece[q]].squares)
            c = {c.x + direction.x, c.y + direction.y};
    return true;
}
