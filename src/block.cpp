// Blocks: rigid groups of squares that move, snap, draw and test their targets as one.
#include "block.hpp"

#include <algorithm>
#include <utility>

// Most block operations are passed on to every square of the group, so a block has no position of
// its own. Drawing goes one of two ways: block::draw shows squares one at a time, while blockAtlas
// gathers their pictures into shared textures and draws long runs of them at once. For that,
// layOutShelves chooses the places, pack fills the pages and notes in each square where its
// picture lies, and drawPacked builds triangles from those notes. Pages are rebuilt only when a
// drawn square does not refer to the current set.
block::block() : movable(true), direction(anyDirection), solidity(0) {}

void block::setMovable(bool m) {
    movable = m;
}

void block::setDirection(int d) {
    direction = d;
}

void block::setSolidity(int s) {
    solidity = s;
}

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

void block::move(int dx, int dy) {
    for (carre& c : carres)
        c.move(dx, dy);
}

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

// A single square off its target is enough for false; a block without squares counts as good.
bool block::isGood() {
    for (carre& c : carres) {
        if (!c.isGood())
            return false;
    }
    return true;
}

// The solidity test comes first because it settles the answer for the whole pair without comparing
// squares.
bool isCollision(block& a, block& b) {
    if (passThrough(a.solidity, b.solidity))
        return false;
    for (carre& ca : a.carres) {
        for (carre& cb : b.carres) {
            // Comparing addresses keeps a square from colliding with itself when a and b are the
            // same block.
            if (&ca != &cb && isCollision(ca, cb))
                return true;
        }
    }
    return false;
}

namespace {

// The squares block::draw shows, in its order: those of movable blocks that have a picture.
template <class visit> void forEachDrawn(std::list<block>& blocks, visit&& f) {
    for (block& b : blocks) {
        if (!b.movable)
            continue;
        for (carre& c : b.carres) {
            // copyFramed repeats edge pixels, so it needs a picture at least one pixel wide and
            // high. Since pack and drawPacked both go through this filter, they agree on which
            // squares need a place.
            if (c.img.getSize().x > 0 && c.img.getSize().y > 0)
                f(c);
        }
    }
}

// Copies the picture into the page at (left, top) with a one-texel frame of its own edge
// pixels around it, so that a stretched view samples what a texture of its own would clamp to.
void copyFramed(sf::Image& page, const sf::Image& picture, unsigned left, unsigned top) {
    // The caller leaves a free texel on every side, so left and top are at least 1. A 3 x 2
    // picture at (1, 1) fills columns 1 to 3 and rows 1 to 2, and its frame takes columns 0 and 4
    // and rows 0 and 3.
    const int w = static_cast<int>(picture.getSize().x), h = static_cast<int>(picture.getSize().y);
    page.copy(picture, left, top, sf::IntRect(0, 0, w, h));
    page.copy(picture, left - 1, top, sf::IntRect(0, 0, 1, h));
    page.copy(picture, left + w, top, sf::IntRect(w - 1, 0, 1, h));
    page.copy(picture, left, top - 1, sf::IntRect(0, 0, w, 1));
    page.copy(picture, left, top + h, sf::IntRect(0, h - 1, w, 1));
    const unsigned right = static_cast<unsigned>(w) - 1, bottom = static_cast<unsigned>(h) - 1;
    page.setPixel(left - 1, top - 1, picture.getPixel(0, 0));
    page.setPixel(left + right + 1, top - 1, picture.getPixel(right, 0));
    page.setPixel(left - 1, top + bottom + 1, picture.getPixel(0, bottom));
    page.setPixel(left + right + 1, top + bottom + 1, picture.getPixel(right, bottom));
}

} // namespace

blockAtlas::blockAtlas(unsigned pageSide) : pageSide(pageSide) {}

// drawPacked gives up before drawing anything if a square is not in the current pages, so trying
// again after pack never draws a square twice.
void blockAtlas::draw(sf::RenderTarget& target, std::list<block>& blocks) {
    if (!drawPacked(target, blocks)) {
        pack(blocks);
        drawPacked(target, blocks);
    }
}

// Fills rows from left to right, in the order given, and returns one place per picture at the same
// index. Four 30 x 30 pictures take 32 x 32 each with their frames: the area is 4096, the width
// 64, and the places are (1, 1), (33, 1), (1, 33) and (33, 33) on a 64 x 64 page.
shelfLayout layOutShelves(const std::vector<sf::Vector2u>& pictures, unsigned most) {
    shelfLayout layout;
    unsigned long long area = 0, widest = 0;
    for (const sf::Vector2u& size : pictures) {
        // The ULL constants widen the sums, so neither the frame nor the area wraps around in 32
        // bits.
        const unsigned long long w = size.x + 2ULL, h = size.y + 2ULL;
        area += w * h;
        if (w <= most && h <= most)
            widest = std::max(widest, w);
    }
    // The smallest whole number whose square covers the area, which aims at a roughly square page.
    unsigned long long root = 1;
    while (root * root < area)
        root++;
    const unsigned width =
        static_cast<unsigned>(std::min<unsigned long long>(std::max(widest, root), most));
    bool shared = false;
    unsigned x = 0, y = 0, shelf = 0;
    for (const sf::Vector2u& size : pictures) {
        // A picture that does not fit with its frame gets a page to itself, unframed at (0, 0).
        // Closing the shared page here keeps each page's pictures consecutive, which pack relies
        // on.
        if (size.x + 2ULL > most || size.y + 2ULL > most) {
            layout.places.push_back({layout.pages.size(), 0, 0, false});
            layout.pages.push_back(size);
            shared = false;
            continue;
        }
        const unsigned w = size.x + 2, h = size.y + 2;
        // Starting a new shelf must come before the height test below, since it moves y down.
        if (shared && x + w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (!shared || y + h > most) {
            layout.pages.emplace_back(width, 0);
            shared = true;
            x = y = shelf = 0;
        }
        layout.places.push_back({layout.pages.size() - 1, x + 1, y + 1, true});
        x += w;
        shelf = std::max(shelf, h);
        // The page starts with height 0 and grows only as far as its lowest shelf reaches.
        layout.pages.back().y = std::max(layout.pages.back().y, y + h);
    }
    return layout;
}

void blockAtlas::pack(std::list<block>& blocks) {
    std::vector<carre*> squares;
    std::vector<sf::Vector2u> pictures;
    forEachDrawn(blocks, [&](carre& c) {
        squares.push_back(&c);
        pictures.push_back(c.img.getSize());
    });
    const shelfLayout layout =
        layOutShelves(pictures, pageSide > 0 ? pageSide : sf::Texture::getMaximumSize());
    pages = std::make_shared<std::vector<sf::Texture>>(layout.pages.size());
    // Squares hold the pages weakly, so they can recognise the set they were packed into without
    // keeping its textures alive.
    std::weak_ptr<const void> owner = pages;
    std::size_t first = 0;
    for (std::size_t page = 0; page < layout.pages.size(); page++) {
        std::size_t last = first;
        // Places are in page order and each page has at least one, so the squares from first up to
        // last are exactly this page's.
        while (last < squares.size() && layout.places[last].page == page)
            ++last;
        sf::Image picture;
        if (layout.places[first].framed) {
            picture.create(layout.pages[page].x, layout.pages[page].y, sf::Color::Transparent);
            for (std::size_t i = first; i < last; i++)
                copyFramed(picture, squares[i]->img, layout.places[i].left, layout.places[i].top);
        } else {
            picture = squares[first]->img;
        }
        // A page the library refuses stays empty, and its squares draw nothing, as they would
        // with textures of their own.
        (*pages)[page].loadFromImage(picture);
        // The places are recorded even if the texture failed to load; otherwise drawPacked would
        // find these squares unpacked and cause a new packing at every draw.
        for (std::size_t i = first; i < last; i++)
            squares[i]->atlas =
                atlasPlace{owner,         page,         layout.places[i].left, layout.places[i].top,
                           pictures[i].x, pictures[i].y};
        first = last;
    }
}

bool blockAtlas::drawPacked(sf::RenderTarget& target, std::list<block>& blocks) {
    vertices.clear();
    // Where each page's run of squares ends in `vertices`.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    bool packed = pages != nullptr;
    forEachDrawn(blocks, [&](carre& c) {
        // Two pointers share an owner when neither orders before the other. This also works for
        // expired pointers, so squares left from an earlier packing, or never packed, are told
        // apart from current ones.
        if (!packed || c.atlas.pages.owner_before(pages) || pages.owner_before(c.atlas.pages)) {
            packed = false;
            return;
        }
        // A new run starts whenever the page changes, which keeps the drawing order. Two squares
        // on page 0 and then one on page 1 give runs ending at 12 and 18, at six vertices a
        // square.
        if (runs.empty() || runs.back().first != c.atlas.page)
            runs.emplace_back(c.atlas.page, 0);
        // The two triangles of a sprite's strip, placed where carre::draw places it.
        const float left = static_cast<float>(c.x), top = static_cast<float>(c.y);
        const float w = static_cast<float>(c.atlas.width);
        const float h = static_cast<float>(c.atlas.height);
        const float u = static_cast<float>(c.atlas.left), v = static_cast<float>(c.atlas.top);
        const sf::Vertex corner[4] = {
            sf::Vertex({left, top}, sf::Color::White, {u, v}),
            sf::Vertex({left, top + h}, sf::Color::White, {u, v + h}),
            sf::Vertex({left + w, top}, sf::Color::White, {u + w, v}),
            sf::Vertex({left + w, top + h}, sf::Color::White, {u + w, v + h}),
        };
        for (int k : {0, 1, 2, 2, 1, 3})
            vertices.push_back(corner[k]);
        runs.back().second = vertices.size();
    });
    if (!packed)
        return false;
    std::size_t begin = 0;
    for (const auto& [page, end] : runs) {
        const sf::Texture& texture = (*pages)[page];
        // An empty texture's run is skipped, but begin still has to move past its vertices for the
        // next run to start in the right place.
        if (texture.getSize().x > 0)
            target.draw(&vertices[begin], end - begin, sf::Triangles, sf::RenderStates(&texture));
        begin = end;
    }
    return true;
}
