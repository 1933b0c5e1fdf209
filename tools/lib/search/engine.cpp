// The board as the engine sees it: the region, the kinds of blocks and where each fits.
#include "engine.hpp"

#include <algorithm>
#include <map>

namespace engine {

namespace {

// Row order: y decides first, then x, so (5,0) comes before (0,1).
bool before(cell a, cell b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// Gives the first square in row order, not the corner of the bounding box: squares (1,0) and (0,1)
// give (1,0). Other squares can therefore have negative x offsets. The piece must have at least
// one square.
cell topLeft(const piece& p) {
    cell top = p.squares[0];
    for (cell c : p.squares)
        if (before(c, top))
            top = c;
    return top;
}

} // namespace

// Describes a piece independently of where it stands and of the order its squares and targets are
// listed in, so that interchangeable blocks get equal sort keys. Targets stay in board
// coordinates.
kind describe(const piece& p) {
    kind k;
    k.direction = p.direction == 1 || p.direction == 2 ? p.direction : 0;
    k.solidity = p.solidity;
    const cell top = topLeft(p);
    std::vector<std::pair<cell, std::vector<cell>>> squares;
    for (std::size_t s = 0; s < p.squares.size(); ++s) {
        std::vector<cell> t = p.targets[s];
        std::sort(t.begin(), t.end(), before);
        t.erase(std::unique(t.begin(), t.end()), t.end());
        squares.push_back({{p.squares[s].x - top.x, p.squares[s].y - top.y}, t});
    }
    // Each square is sorted together with its targets, which keeps shape[s] and targets[s] paired.
    // The anchor comes first, as offset (0,0).
    std::sort(squares.begin(), squares.end(),
              [](const auto& a, const auto& b) { return before(a.first, b.first); });
    for (const auto& [offset, targets] : squares) {
        k.shape.push_back(offset);
        k.targets.push_back(targets);
        k.hasTargets = k.hasTargets || !targets.empty();
    }
    return k;
}

namespace {

// Orders kinds: more squares first (placing them first prunes the most), then by description.
std::vector<int> sortKey(const kind& k) {
    std::vector<int> key{-static_cast<int>(k.shape.size()), k.direction, k.solidity};
    for (std::size_t s = 0; s < k.shape.size(); ++s) {
        key.push_back(k.shape[s].x);
        key.push_back(k.shape[s].y);
        // Writing the count before the targets keeps keys unambiguous: without it, a target's
        // coordinates could be read as the next square's offset.
        key.push_back(static_cast<int>(k.targets[s].size()));
        for (cell t : k.targets[s]) {
            key.push_back(t.x);
            key.push_back(t.y);
        }
    }
    return key;
}

// Smallest number of bits that can hold the indices 0 to values - 1: 5 values need 3 bits, while 0
// or 1 value needs none.
int bitsFor(std::size_t values) {
    int bits = 0;
    while ((std::size_t(1) << bits) < values)
        ++bits;
    return bits;
}

} // namespace

// Numbers the region's cells row by row, with -1 for a cell outside. With left 1, top 1 and
// regionWidth 5, cell (3,2) becomes 1 * 5 + 2 = 7.
int layout::regionCell(cell c) const {
    const int x = c.x - left;
    const int y = c.y - top;
    if (x < 0 || y < 0 || x >= regionWidth || y >= regionHeight)
        return -1;
    return y * regionWidth + x;
}

// Returns an empty string on success and otherwise a message, in which case l may be only partly
// filled.
std::string makeLayout(const cellBoard& board, layout& l) {
    l = layout();
    l.width = board.width;
    l.height = board.height;
    // Cells under a fixed block of solidity 0 take no block; the region holds all the others.
    std::vector<char> solid(static_cast<std::size_t>(board.width) * board.height, 0);
    for (const piece& p : board.pieces)
        if (!p.movable && p.solidity == 0)
            for (cell c : p.squares)
                if (onBoard(board, c))
                    solid[static_cast<std::size_t>(c.y) * board.width + c.x] = 1;
    // The bounds start inverted, so right is still -1 afterwards only if no open cell was found.
    int left = board.width, right = -1, top = board.height, bottom = -1;
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x)
            if (!solid[static_cast<std::size_t>(y) * board.width + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return "no block can be moved";
    // The product is taken in long long before it is narrowed to int. Place indices are stored in
    // 16 bits further down, so the limit must not exceed 65536.
    if (static_cast<long long>(right - left + 1) * (bottom - top + 1) > mostRegionCells)
        return "the board has too many cells to search";
    l.left = left;
    l.top = top;
    l.regionWidth = right - left + 1;
    l.regionHeight = bottom - top + 1;
    const int cells = l.regionCells();

    std::map<std::vector<int>, std::size_t> kindIndex;
    std::vector<kind> kinds;
    for (std::size_t i = 0; i < board.pieces.size(); ++i) {
        const piece& p = board.pieces[i];
        if (!p.movable || p.squares.empty())
            continue;
        kind k = describe(p);
        const std::vector<int> key = sortKey(k);
        auto found = kindIndex.find(key);
        if (found == kindIndex.end()) {
            found = kindIndex.emplace(key, kinds.size()).first;
            kinds.push_back(k);
        }
        kinds[found->second].members.push_back(i);
    }
    std::map<int, int> groupOf;
    // The map is walked in key order, so slots are handed out by kind, larger shapes first,
    // whatever order the board lists its pieces in.
    for (auto& [key, index] : kindIndex) {
        kind k = kinds[index];
        if (k.solidity != 0 && !groupOf.count(k.solidity)) {
            const int g = static_cast<int>(groupOf.size()) + 1;
            groupOf[k.solidity] = g;
        }
        k.group = k.solidity == 0 ? 0 : groupOf[k.solidity];
        piece rule;
        rule.solidity = k.solidity;
        const std::vector<char> wall = wallsFor(board, rule);
        // domainOf turns a region cell into a place index, or -1 where the shape does not fit;
        // domain is the reverse. A place is named by the cell of its anchor.
        k.domainOf.assign(cells, -1);
        for (int a = 0; a < cells; ++a) {
            const cell at = l.boardCell(a);
            bool fits = true;
            bool good = true;
            for (std::size_t s = 0; s < k.shape.size() && fits; ++s) {
                const cell c{at.x + k.shape[s].x, at.y + k.shape[s].y};
                // The region test must come first: it also keeps the wall lookup inside the board.
                fits = l.regionCell(c) >= 0 &&
                       !wall[static_cast<std::size_t>(c.y) * board.width + c.x];
                const std::vector<cell>& t = k.targets[s];
                // A place is good when every square that has targets lies on one of its own;
                // squares without targets accept any cell.
                good = good && (t.empty() || std::find(t.begin(), t.end(), c) != t.end());
            }
            if (!fits)
                continue;
            k.domainOf[a] = static_cast<int>(k.domain.size());
            k.domain.push_back(a);
            k.good.push_back(good);
        }
        // Four entries per place, one for each direction, with -1 for no step. Only walls, the
        // region's edge and the kind's direction count here, not other movable blocks.
        k.next.assign(4 * k.domain.size(), -1);
        for (std::size_t i = 0; i < k.domain.size(); ++i)
            for (int d = 0; d < 4; ++d) {
                const cell s = directions[d];
                if ((k.direction == 1 && s.y != 0) || (k.direction == 2 && s.x != 0))
                    continue;
                const cell at = l.boardCell(k.domain[i]);
                const int to = l.regionCell({at.x + s.x, at.y + s.y});
                if (to >= 0 && k.domainOf[to] >= 0)
                    k.next[4 * i + d] = k.domainOf[to];
            }
        k.bits = bitsFor(k.domain.size());
        // Places joined by the block's own steps, and whether each such set holds a good one.
        std::vector<int> part(k.domain.size(), -1);
        std::vector<char> partGood;
        for (std::size_t i = 0; i < k.domain.size(); ++i) {
            if (part[i] >= 0)
                continue;
            const int id = static_cast<int>(partGood.size());
            partGood.push_back(0);
            std::vector<std::size_t> todo{i};
            part[i] = id;
            while (!todo.empty()) {
                const std::size_t at = todo.back();
                todo.pop_back();
                partGood[id] = partGood[id] || k.good[at];
                for (int d = 0; d < 4; ++d) {
                    const int to = k.next[4 * at + d];
                    if (to >= 0 && part[to] < 0) {
                        part[to] = id;
                        todo.push_back(to);
                    }
                }
            }
        }
        // This has to wait until the fill is complete, since a good place may be found late in its
        // set. Kinds without targets can use every place.
        for (std::size_t i = 0; i < k.domain.size(); ++i)
            k.useful.push_back(!k.hasTargets || partGood[part[i]]);
        // Taken before the members are added, so the kind's slots run consecutively from here.
        k.first = l.slots();
        for (std::size_t member : k.members) {
            const piece& p = board.pieces[member];
            const cell top = topLeft(p);
            const int anchor = l.regionCell(top);
            if (anchor < 0 || k.domainOf[anchor] < 0)
                return "block " + std::to_string(member + 1) + " stands on a wall at " +
                       cellText(top);
            // k is appended to l.kinds only after this loop, so the current size is the index it
            // will get.
            l.slotKind.push_back(static_cast<int>(l.kinds.size()));
            l.slotPiece.push_back(member);
            // Sorting the shape loses which square the piece listed first; this offset leads from
            // the anchor back to it.
            l.firstOffset.push_back({p.squares[0].x - top.x, p.squares[0].y - top.y});
            l.start.push_back(static_cast<std::uint16_t>(k.domainOf[anchor]));
        }
        l.kinds.push_back(k);
    }
    l.groups = static_cast<int>(groupOf.size()) + 1;
    if (l.slotKind.empty())
        return "no block can be moved";
    // Fields from the top of each word down, so that keys sort as their slots read in order;
    // the top bit of each word stays free (the key tables mark free entries with it).
    int used = 0;
    l.words = 1;
    for (int s = 0; s < l.slots(); ++s) {
        const int b = l.kinds[l.slotKind[s]].bits;
        // A field is never split across words. Widths 30, 30 and 5 give shifts 33 and 3 in the
        // first word, then 58 in a second, because 65 bits would not fit in 63.
        if (used + b > 63) {
            ++l.words;
            used = 0;
        }
        used += b;
        l.slotWord.push_back(l.words - 1);
        l.slotShift.push_back(b == 0 ? 0 : 63 - used);
    }
    // Fixed blocks never move, so their targets are settled once here; a single square off its
    // targets clears fixedGood.
    for (const piece& p : board.pieces)
        if (!p.movable)
            for (std::size_t s = 0; s < p.squares.size(); ++s) {
                const std::vector<cell>& t = p.targets[s];
                if (!t.empty() && std::find(t.begin(), t.end(), p.squares[s]) == t.end())
                    l.fixedGood = false;
            }
    return std::string();
}

} // namespace engine
