// Blocks: rigid groups of squares that move, snap, draw and test their targets as one.
#include "block.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

// A new block moves any way, is drawn, and collides with everything, since solidity 0 matches no
// other block in passThrough.
block::block() : movable(true), direction(anyDirection), solidity(0) {}

// The flag also decides drawing: an immovable block is skipped by draw and by forEachDrawn, yet
// isCollision still tests its squares.
void block::setMovable(bool m) {
    movable = m;
}

void block::setDirection(int d) {
    direction = d;
}

void block::setSolidity(int s) {
    solidity = s;
}

// The list keeps a copy, so later changes to the caller's square do not reach the block.
void block::addCarre(carre& c) {
    carres.push_back(c);
}

bool block::mouseOn(int mx, int my) {
    for (carre& c : carres) {
        if (c.mouseOn(mx, my))
            return true;
    }
    return false;
}

void block::chargerImg(const sf::Image& source) {
    for (carre& c : carres)
        c.chargerImg(source);
}

// Neither `movable` nor `direction` is looked at here: the caller checks the step first, for
// instance with allowsMove.
void block::move(int dx, int dy) {
    for (carre& c : carres)
        c.move(dx, dy);
}

// The block has no position of its own, so saving and coming back are both left to its squares.
void block::savePosition() {
    for (carre& c : carres)
        c.savePosition();
}

void block::comeBack() {
    for (carre& c : carres)
        c.comeBack();
}

void block::align(int cellWidth, int cellHeight) {
    for (carre& c : carres)
        c.align(cellWidth, cellHeight);
}

void block::draw(sf::RenderWindow& window) {
    if (!movable)
        return;
    for (carre& c : carres)
        c.draw(window);
}

// One square off its target is enough for false; a block without squares gives true.
bool block::isGood() {
    for (carre& c : carres) {
        if (!c.isGood())
            return false;
    }
    return true;
}

// The solidity test comes first because it can spare comparing every pair of squares. Two blocks
// of solidity 2 pass through each other, while 0 against 0, or 1 against 2, goes on to the
// squares.
bool isCollision(block& a, block& b) {
    if (passThrough(a.solidity, b.solidity))
        return false;
    for (carre& ca : a.carres) {
        for (carre& cb : b.carres) {
            // Comparing addresses lets a block be tested against itself without a square colliding
            // with itself.
            if (&ca != &cb && isCollision(ca, cb))
                return true;
        }
    }
    return false;
}

namespace {

// The squares block::draw shows, in its order: those of movable blocks that have a picture.
template <class visit> void forEachDrawn(std::list<block>& blocks, visit&& f) {
    // pack and drawPacked both walk the squares through this function. They must see the same
    // ones: a square drawn but not packed would make drawPacked refuse the whole list.
    for (block& b : blocks) {
        if (!b.movable)
            continue;
        for (carre& c : b.carres) {
            // Empty pictures are dropped here, so the code behind can count on at least one pixel,
            // as copyFramed does when it reads the last column and row.
            if (c.img.getSize().x > 0 && c.img.getSize().y > 0)
                f(c);
        }
    }
}

// Copies the picture into the page at (left, top) with a one-texel frame of its own edge
// pixels around it, so that a stretched view samples what a texture of its own would clamp to.
void copyFramed(sf::Image& page, const sf::Image& picture, unsigned left, unsigned top) {
    // The caller leaves room for the frame: left and top are at least 1, and the page goes one
    // texel beyond the picture on the right and below. A picture 4 wide at left 1 fills columns 1
    // to 4, with its frame in columns 0 and 5.
    const int w = static_cast<int>(picture.getSize().x), h = static_cast<int>(picture.getSize().y);
    page.copy(picture, left, top, sf::IntRect(0, 0, w, h));
    page.copy(picture, left - 1, top, sf::IntRect(0, 0, 1, h));
    page.copy(picture, left + w, top, sf::IntRect(w - 1, 0, 1, h));
    page.copy(picture, left, top - 1, sf::IntRect(0, 0, w, 1));
    page.copy(picture, left, top + h, sf::IntRect(0, h - 1, w, 1));
    const unsigned right = static_cast<unsigned>(w) - 1, bottom = static_cast<unsigned>(h) - 1;
    // The four strips above cover only the sides, so the corner texels of the frame are set one by
    // one.
    page.setPixel(left - 1, top - 1, picture.getPixel(0, 0));
    page.setPixel(left + right + 1, top - 1, picture.getPixel(right, 0));
    page.setPixel(left - 1, top + bottom + 1, picture.getPixel(0, bottom));
    page.setPixel(left + right + 1, top + bottom + 1, picture.getPixel(right, bottom));
}

// Blending a pixel of full alpha over any other gives that pixel: such pictures can be drawn
// without blending, which the software renderer does much faster.
bool isOpaque(const sf::Image& picture) {
    // SFML keeps four bytes a pixel, red, green, blue, alpha, so the alpha of pixel i is byte 4 *
    // i + 3. A single value below 255 makes the whole picture need blending.
    const sf::Uint8* pixel = picture.getPixelsPtr();
    const std::size_t count = std::size_t{picture.getSize().x} * picture.getSize().y;
    for (std::size_t i = 0; i < count; i++) {
        if (pixel[4 * i + 3] != 255)
            return false;
    }
    return true;
}

} // namespace

void addQuad(std::vector<sf::Vertex>& vertices, const sf::IntRect& place, sf::Vector2f texel,
             sf::Color colour) {
    // The two triangles of a sprite's strip, placed where carre::draw places it.
    const float left = static_cast<float>(place.left), top = static_cast<float>(place.top);
    // The size serves for both the place and the texels, so one texel falls on one board pixel.
    const float w = static_cast<float>(place.width), h = static_cast<float>(place.height);
    const float u = texel.x, v = texel.y;
    const sf::Vertex corner[4] = {
        sf::Vertex({left, top}, colour, {u, v}),
        sf::Vertex({left, top + h}, colour, {u, v + h}),
        sf::Vertex({left + w, top}, colour, {u + w, v}),
        sf::Vertex({left + w, top + h}, colour, {u + w, v + h}),
    };
    // Corners 1 and 2, bottom left and top right, are the diagonal both triangles share. Separate
    // triangles, unlike a strip, let many squares go out in one draw call.
    for (int k : {0, 1, 2, 2, 1, 3})
        vertices.push_back(corner[k]);
}

// Only the slots of marked tiles are put back to -1, so a frame with few marks costs little even
// on a large board. This has to come before `marked` is cleared, which is the only record of them.
void boardRegion::reset(int boardWidth, int boardHeight) {
    for (int k : marked)
        slot[static_cast<std::size_t>(k)] = -1;
    marked.clear();
    hidden.clear();
    runsMade = false;
    if (boardWidth != width || boardHeight != height) {
        width = std::max(boardWidth, 0);
        height = std::max(boardHeight, 0);
        // Rounded up so that a partial tile at the edge counts: a board 40 pixels wide has 3
        // columns, the last one 8 pixels wide on the board.
        columns = (width + tile - 1) / tile;
        rows = (height + tile - 1) / tile;
        slot.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), -1);
    }
}

bool boardRegion::tilesUnder(int x, int y, int w, int h, int& left, int& top, int& right,
                             int& bottom) const {
    // The smaller and larger ends are sorted out first, so a negative width or height spans the
    // same pixels from the other side. The sums are made in long long because x + w could overflow
    // an int.
    const long long x0 = std::max<long long>(std::min<long long>(x, 0LL + x + w), 0);
    const long long x1 = std::min<long long>(std::max<long long>(x, 0LL + x + w), width);
    const long long y0 = std::max<long long>(std::min<long long>(y, 0LL + y + h), 0);
    const long long y1 = std::min<long long>(std::max<long long>(y, 0LL + y + h), height);
    if (x0 >= x1 || y0 >= y1)
        return false;
    left = static_cast<int>(x0 / tile);
    // x1 is one past the last pixel, hence the - 1: x 0 and width 16 stay in column 0, while x 10
    // and width 30 end at pixel 39, in column 2.
    right = static_cast<int>((x1 - 1) / tile);
    top = static_cast<int>(y0 / tile);
    bottom = static_cast<int>((y1 - 1) / tile);
    return true;
}

void boardRegion::mark(int x, int y, int w, int h) {
    int left, top, right, bottom;
    if (!tilesUnder(x, y, w, h, left, top, right, bottom))
        return;
    for (int row = top; row <= bottom; row++) {
        for (int column = left; column <= right; column++) {
            int& place = slot[static_cast<std::size_t>(row * columns + column)];
            // A tile already marked keeps its slot, so overlapping rectangles add it once.
            // `marked` and `hidden` grow together, and one slot number serves for both.
            if (place < 0) {
                place = static_cast<int>(marked.size());
                marked.push_back(row * columns + column);
                hidden.emplace_back();
            }
        }
    }
    runsMade = false;
}

// Only tiles marked by now record anything, and a tile marked later starts with nothing hidden, so
// the marks of a frame must come before its hides. Unlike mark, this ignores a negative size.
void boardRegion::hide(int x, int y, int w, int h) {
    int left, top, right, bottom;
    if (w <= 0 || h <= 0 || !tilesUnder(x, y, w, h, left, top, right, bottom))
        return;
    for (int row = top; row <= bottom; row++) {
        for (int column = left; column <= right; column++) {
            const int place = slot[static_cast<std::size_t>(row * columns + column)];
            if (place < 0)
                continue;
            const int tx = column * tile, ty = row * tile;
            // First and one-past-last pixel inside the tile, from 0 to 16. For x 20 and width 6 in
            // column 1, which starts at 16, they are 4 and 10, and the mask below sets bits 4 to
            // 9.
            const int first = std::max(x, tx) - tx, last = std::min(x + w, tx + tile) - tx;
            const std::uint16_t bits =
                static_cast<std::uint16_t>(((1u << last) - 1) & ~((1u << first) - 1));
            // Bits are added with |=, so several pictures that each hide a part can together hide
            // a whole tile.
            for (int py = std::max(y, ty); py < std::min(y + h, ty + tile); py++)
                hidden[static_cast<std::size_t>(place)][static_cast<std::size_t>(py - ty)] |= bits;
        }
    }
    runsMade = false;
}

// Joins neighbouring tiles of one row into rectangles. Tiles are numbered row by row, so
// consecutive numbers are neighbours except where a row ends.
template <class keep>
void boardRegion::makeRuns(std::vector<sf::IntRect>& into, keep&& kept) const {
    std::vector<int> order;
    for (int k : marked) {
        if (kept(k))
            order.push_back(k);
    }
    // `marked` is in the order of marking, and runs can only be found in rising tile numbers.
    std::sort(order.begin(), order.end());
    into.clear();
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        // The test on the column stops a run at the end of its row: with 4 columns, tiles 2, 3 and
        // 4 give one run of 2 and 3 and another of 4 alone.
        while (j < order.size() && order[j] == order[j - 1] + 1 && order[j] % columns != 0)
            ++j;
        const int left = order[i] % columns * tile, top = order[i] / columns * tile;
        into.emplace_back(left, top, std::min(static_cast<int>(j - i) * tile, width - left),
                          std::min(tile, height - top));
        i = j;
    }
}

// Both lists are made together on first demand and kept until reset, mark or hide clears
// `runsMade`. The reference is to a member, so its contents change when the runs are made again.
const std::vector<sf::IntRect>& boardRegion::rectangles() {
    if (!runsMade) {
        makeRuns(runs, [](int) { return true; });
        // A tile is wholly hidden when every one of its pixels on the board is.
        makeRuns(unhiddenRuns, [&](int k) {
            const int tx = k % columns * tile, ty = k / columns * tile;
            const int across = std::min(tile, width - tx), down = std::min(tile, height - ty);
            // Only pixels on the board count, as hide never sets bits beyond it: with 8 pixels
            // across, the mask is 255, and the other 8 bits are not asked for.
            const std::uint16_t whole = static_cast<std::uint16_t>((1u << across) - 1);
            const auto& rowsHidden =
                hidden[static_cast<std::size_t>(slot[static_cast<std::size_t>(k)])];
            for (int py = 0; py < down; py++) {
                if ((rowsHidden[static_cast<std::size_t>(py)] & whole) != whole)
                    return true;
            }
            return false;
        });
        runsMade = true;
    }
    return runs;
}

const std::vector<sf::IntRect>& boardRegion::unhiddenRectangles() {
    // Called only for its effect of bringing both lists up to date.
    rectangles();
    return unhiddenRuns;
}

sf::IntRect boardRegion::bounds() const {
    // Starting from an inside-out rectangle makes any tile replace all four edges; with no tile,
    // left is not below right and an empty rectangle results.
    int left = width, top = height, right = 0, bottom = 0;
    for (int k : marked) {
        left = std::min(left, k % columns * tile);
        top = std::min(top, k / columns * tile);
        right = std::max(right, std::min(width, (k % columns + 1) * tile));
        bottom = std::max(bottom, std::min(height, (k / columns + 1) * tile));
    }
    return left < right ? sf::IntRect(left, top, right - left, bottom - top) : sf::IntRect();
}

bool boardRegion::anyTileUnder(int x, int y, int w, int h, bool marking) const {
    int left, top, right, bottom;
    if (!tilesUnder(x, y, w, h, left, top, right, bottom))
        return false;
    for (int row = top; row <= bottom; row++) {
        for (int column = left; column <= right; column++) {
            // With `marking` true this looks for a marked tile, with false for an unmarked one, so
            // touches and covers share one loop.
            if ((slot[static_cast<std::size_t>(row * columns + column)] >= 0) == marking)
                return true;
        }
    }
    return false;
}

bool boardRegion::touches(int x, int y, int w, int h) const {
    return anyTileUnder(x, y, w, h, true);
}

// A rectangle wholly off the board has no unmarked tile under it and so counts as covered, which
// is why forPartsOf asks touches first.
bool boardRegion::covers(int x, int y, int w, int h) const {
    return !anyTileUnder(x, y, w, h, false);
}

blockAtlas::blockAtlas(unsigned pageSide) : pageSide(pageSide) {}

void blockAtlas::draw(sf::RenderTarget& target, std::list<block>& blocks) {
    // The usual frame needs only this first attempt. When a square is not in the current pages,
    // nothing has been drawn yet, so everything can be packed and drawn from the start.
    if (!drawPacked(target, blocks, nullptr)) {
        pack(blocks);
        drawPacked(target, blocks, nullptr);
    }
}

bool blockAtlas::drawWithin(sf::RenderTarget& target, std::list<block>& blocks,
                            boardRegion& region) {
    return drawPacked(target, blocks, &region);
}

shelfLayout layOutShelves(const std::vector<sf::Vector2u>& pictures, unsigned most) {
    shelfLayout layout;
    unsigned long long area = 0, widest = 0;
    for (const sf::Vector2u& size : pictures) {
        // Two texels more each way for the frame, in 64 bits so that neither the sum nor the area
        // wraps.
        const unsigned long long w = size.x + 2ULL, h = size.y + 2ULL;
        area += w * h;
        if (w <= most && h <= most)
            widest = std::max(widest, w);
    }
    unsigned long long root = 1;
    // The smallest whole side whose square holds the area. Four pictures of 30 by 30 take 32 by 32
    // each, 4096 in all, so the side is 64 and they fill two shelves of two.
    while (root * root < area)
        root++;
    const unsigned width =
        static_cast<unsigned>(std::min<unsigned long long>(std::max(widest, root), most));
    bool shared = false;
    unsigned x = 0, y = 0, shelf = 0;
    for (const sf::Vector2u& size : pictures) {
        if (size.x + 2ULL > most || size.y + 2ULL > most) {
            layout.places.push_back({layout.pages.size(), 0, 0, false});
            layout.pages.push_back(size);
            // The next framed picture then opens a new page instead of going back to an earlier
            // one, so the pictures of a page stay consecutive, which pack relies on.
            shared = false;
            continue;
        }
        const unsigned w = size.x + 2, h = size.y + 2;
        if (shared && x + w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        // Checked after the step to a new shelf, since that step raises y. The new page starts
        // with height 0 and grows with its shelves, so it is no higher than they need.
        if (!shared || y + h > most) {
            layout.pages.emplace_back(width, 0);
            shared = true;
            x = y = shelf = 0;
        }
        // The place is that of the picture itself, one texel inside its frame.
        layout.places.push_back({layout.pages.size() - 1, x + 1, y + 1, true});
        x += w;
        shelf = std::max(shelf, h);
        layout.pages.back().y = std::max(layout.pages.back().y, y + h);
    }
    return layout;
}

namespace {

// The squares' pictures, each kept once: squares whose pictures are alike share one place.
struct distinctPictures {
    std::vector<const sf::Image*> pictures;
    std::vector<std::size_t> ofSquare; // each square's picture, in `pictures`
};

// A view of the image's own bytes, not a copy: it holds only while the image lives and is
// unchanged.
std::string_view pixelsOf(const sf::Image& picture) {
    const sf::Vector2u size = picture.getSize();
    return std::string_view(reinterpret_cast<const char*>(picture.getPixelsPtr()),
                            std::size_t(size.x) * size.y * 4);
}

distinctPictures distinct(const std::vector<carre*>& squares) {
    distinctPictures out;
    std::unordered_multimap<std::size_t, std::size_t> byHash;
    for (const carre* c : squares) {
        const std::string_view pixels = pixelsOf(c->img);
        const std::size_t hash = std::hash<std::string_view>()(pixels) ^ c->img.getSize().x;
        // The list's size stands for "not found yet", and is also the index the picture gets if it
        // turns out to be new.
        std::size_t found = out.pictures.size();
        for (auto [at, end] = byHash.equal_range(hash); at != end && found == out.pictures.size();
             ++at) {
            const sf::Image& seen = *out.pictures[at->second];
            // Equal hashes prove nothing, so the pixels are compared too. The size must match as
            // well: plain pictures of 2 by 8 and 4 by 4 have the same bytes.
            if (seen.getSize() == c->img.getSize() && pixelsOf(seen) == pixels)
                found = at->second;
        }
        if (found == out.pictures.size()) {
            byHash.emplace(hash, found);
            out.pictures.push_back(&c->img);
        }
        out.ofSquare.push_back(found);
    }
    return out;
}

// Fills a shared page, shelf by shelf: a picture of the whole page at once would double the
// memory the largest boards take.
void fillPage(sf::Texture& page, sf::Vector2u size, const distinctPictures& distinctOnes,
              const shelfLayout& layout, std::size_t first, std::size_t last) {
    if (!page.create(size.x, size.y))
        return;
    sf::Image shelf;
    for (std::size_t begin = first; begin < last;) {
        const unsigned top = layout.places[begin].top - 1;
        std::size_t end = begin;
        unsigned height = 0;
        // Pictures of one shelf share the same top and follow each other, so the shelf ends where
        // the top changes.
        for (; end < last && layout.places[end].top - 1 == top; ++end)
            height = std::max(height, distinctOnes.pictures[end]->getSize().y + 2);
        shelf.create(size.x, height, sf::Color::Transparent);
        // The image holds this shelf alone, so the picture goes at row 1, under its frame,
        // whatever its top in the page.
        for (std::size_t i = begin; i < end; i++)
            copyFramed(shelf, *distinctOnes.pictures[i], layout.places[i].left, 1);
        page.update(shelf, 0, top);
        begin = end;
    }
}

} // namespace

void blockAtlas::pack(std::list<block>& blocks) {
    std::vector<carre*> squares;
    forEachDrawn(blocks, [&](carre& c) { squares.push_back(&c); });
    const distinctPictures distinctOnes = distinct(squares);
    std::vector<sf::Vector2u> pictures;
    for (const sf::Image* picture : distinctOnes.pictures)
        pictures.push_back(picture->getSize());
    const shelfLayout layout =
        layOutShelves(pictures, pageSide > 0 ? pageSide : sf::Texture::getMaximumSize());
    pages = std::make_shared<std::vector<sf::Texture>>(layout.pages.size());
    // Squares get a weak reference, so they do not keep old pages alive, yet drawPacked can tell
    // by it which set of pages they were packed into.
    std::weak_ptr<const void> owner = pages;
    std::size_t first = 0;
    // A page the library refuses stays empty, and its squares draw nothing, as they would with
    // textures of their own.
    for (std::size_t page = 0; page < layout.pages.size(); page++) {
        std::size_t last = first;
        while (last < pictures.size() && layout.places[last].page == page)
            ++last;
        if (layout.places[first].framed)
            fillPage((*pages)[page], layout.pages[page], distinctOnes, layout, first, last);
        else
            (*pages)[page].loadFromImage(*distinctOnes.pictures[first]);
        first = last;
    }
    std::vector<bool> opaque(distinctOnes.pictures.size());
    for (std::size_t k = 0; k < opaque.size(); k++)
        opaque[k] = isOpaque(*distinctOnes.pictures[k]);
    // Every square gets its place, including those sharing a picture. The places of an earlier
    // packing are overwritten here.
    for (std::size_t i = 0; i < squares.size(); i++) {
        const std::size_t k = distinctOnes.ofSquare[i];
        squares[i]->atlas = atlasPlace{owner,
                                       layout.places[k].page,
                                       layout.places[k].left,
                                       layout.places[k].top,
                                       pictures[k].x,
                                       pictures[k].y,
                                       opaque[k]};
    }
}

bool blockAtlas::drawPacked(sf::RenderTarget& target, std::list<block>& blocks,
                            boardRegion* region) {
    vertices.clear();
    // Where each run of squares of one page, opaque or not, ends in `vertices`.
    struct run {
        std::size_t page;
        bool opaque;
        std::size_t end;
    };
    // Only neighbours in drawing order are joined. Gathering all squares of a page would take
    // fewer calls but change which square covers which.
    std::vector<run> runs;
    bool packed = pages != nullptr;
    forEachDrawn(blocks, [&](carre& c) {
        // When neither owner comes before the other, both refer to the same set of pages. The
        // comparison also works for a reference whose pages are gone.
        if (!packed || c.atlas.pages.owner_before(pages) || pages.owner_before(c.atlas.pages)) {
            packed = false;
            return;
        }
        if (runs.empty() || runs.back().page != c.atlas.page ||
            runs.back().opaque != c.atlas.opaque)
            runs.push_back({c.atlas.page, c.atlas.opaque, vertices.size()});
        const int w = static_cast<int>(c.atlas.width), h = static_cast<int>(c.atlas.height);
        if (region) {
            // Drawn pixel for pixel: a part of the square shows the texels under it.
            region->forPartsOf(c.x, c.y, w, h, [&](const sf::IntRect& part) {
                // The texels move along with the part: for a square at x 10 with atlas left 33, a
                // part starting at x 16 begins at texel 39.
                addQuad(vertices, part,
                        sf::Vector2f(static_cast<float>(c.atlas.left + part.left - c.x),
                                     static_cast<float>(c.atlas.top + part.top - c.y)));
            });
        } else {
            addQuad(
                vertices, sf::IntRect(c.x, c.y, w, h),
                sf::Vector2f(static_cast<float>(c.atlas.left), static_cast<float>(c.atlas.top)));
        }
        runs.back().end = vertices.size();
    });
    // Nothing goes to the target until all squares have passed, so a refusal leaves the picture as
    // it was.
    if (!packed)
        return false;
    std::size_t begin = 0;
    for (const run& r : runs) {
        const sf::Texture& texture = (*pages)[r.page];
        // Skips pages that could not be made, and runs left without vertices because none of their
        // squares lies in the region.
        if (texture.getSize().x > 0 && r.end > begin)
            target.draw(&vertices[begin], r.end - begin, sf::Triangles,
                        sf::RenderStates(r.opaque ? sf::BlendNone : sf::BlendAlpha, sf::Transform(),
                                         &texture, nullptr));
        begin = r.end;
    }
    return true;
}
