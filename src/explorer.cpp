// The level browser: the visit's loop, its window-free frame logic and its drawing.
#include "explorer.hpp"

#include "pictureFile.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

int lowerInt(float x) {
    return x >= 0 ? static_cast<int>(x) : static_cast<int>(x) - 1;
}

float Fabs(float x) {
    return x >= 0 ? x : -x;
}

int shownPackAt(float scrollPos) {
    int k = 0;
    while (scrollPos - 0.5 > k)
        ++k;
    return k;
}

float listBrightnessAt(float scrollPos) {
    return 2 * Fabs(scrollPos - static_cast<float>(lowerInt(scrollPos)) - 0.5f) * 255;
}

explorerLevel::explorerLevel(std::string path, bool terminated)
    : path(std::move(path)), snapshot(this->path + "/snapshot.png"), terminated(terminated) {}

std::vector<explorerPack> explorerPacks(const levelFolder& catalogue) {
    std::vector<explorerPack> packs;
    packs.reserve(catalogue.packs.size());
    for (const pack& p : catalogue.packs) {
        explorerPack& levels = packs.emplace_back();
        levels.reserve(p.levels.size());
        for (const level& l : p.levels)
            levels.emplace_back(l.path, l.terminated);
    }
    return packs;
}

int explorerLogic::timeCountBeforeKeyboardAction = 0;

namespace {

const sf::Color cornerIdle(200, 200, 200, 255);
const int spaceWidth = 640;
const unsigned nameSize = 32;
const float packSpacing = 199;
// A name's glyphs rise less than twice its character size above its row's top, so rows further
// below the drawing space than that cannot reach into it.
const int rowsReaching =
    (browserSpaceHeight + 2 * static_cast<int>(nameSize) - browserRowTop) / browserRowHeight;

// A pointer left of or above the window stays outside every zone, even where the window is
// stretched and the truncating map would bring -1 pixel to 0.
int spaceCoordinate(int pointer, int span, int windowSize) {
    int mapped = mapPointer(pointer, span, windowSize);
    return pointer < 0 && mapped >= 0 ? -1 : mapped;
}

} // namespace

explorerLogic::explorerLogic(std::vector<explorerPack> catalogue, int n)
    : packCount(static_cast<int>(catalogue.size())), currentPack(n),
      scrollPos(static_cast<float>(packCount - 1)), packs(std::move(catalogue)) {}

explorerLogic::outcome explorerLogic::step(const frameInput& input) {
    toLoad = nullptr;
    if (input.leave)
        return outcome::leave;
    mouseClick = input.mouseDown && !mouseWasDown;
    mouseWasDown = input.mouseDown;
    mouseX = spaceCoordinate(input.pointerX, spaceWidth, input.windowWidth);
    mouseY = spaceCoordinate(input.pointerY, browserSpaceHeight, input.windowHeight);
    moveStrip();
    shownPack = shownPackAt(scrollPos);
    listBrightness = listBrightnessAt(scrollPos);
    if (pickRow())
        return outcome::chosen;
    pressCorners();
    pressArrows(input);
    fadeSnapshot();
    return outcome::carryOn;
}

// A damped spring: the state is kept in single precision, each expression formed in double.
void explorerLogic::moveStrip() {
    stripX = static_cast<int>(200.0 - 200.0 * scrollPos);
    scrollSpeed = static_cast<float>(
        (scrollSpeed + (currentPack - static_cast<double>(scrollPos)) / 10) * 0.8);
    scrollPos = static_cast<float>(scrollPos + 0.3 * scrollSpeed);
}

int explorerLogic::shownRowCount() const {
    return shownPack < packCount ? static_cast<int>(packs[shownPack].size()) : 0;
}

int explorerLogic::drawnRowCount() const {
    return std::min(shownRowCount(), rowsReaching);
}

explorerPicture explorerLogic::picture() const {
    explorerPicture p;
    p.stripX = stripX;
    p.shownPack = shownPack;
    p.hoveredRow = hoveredRow;
    p.dim = dimColour();
    p.bright = brightColour();
    for (int j = 0; j < drawnRowCount(); ++j) {
        if (rowTerminated(j))
            p.markBrightness = listBrightness;
    }
    p.leftCorner = leftCorner;
    p.rightCorner = rightCorner;
    p.pictureDrawn = pictureDrawn;
    if (pictureDrawn) {
        p.pictureAlpha = pictureAlpha;
        p.pictureAt = pictureDrawnAt;
        p.snapshotLoads = snapshotLoads;
    }
    return p;
}

bool operator==(const explorerPicture& a, const explorerPicture& b) {
    return a.stripX == b.stripX && a.shownPack == b.shownPack && a.hoveredRow == b.hoveredRow &&
           a.dim == b.dim && a.bright == b.bright && a.markBrightness == b.markBrightness &&
           a.leftCorner == b.leftCorner && a.rightCorner == b.rightCorner &&
           a.pictureDrawn == b.pictureDrawn && a.pictureAlpha == b.pictureAlpha &&
           a.pictureAt == b.pictureAt && a.snapshotLoads == b.snapshotLoads;
}

bool explorerLogic::rowTerminated(int j) const {
    return packs[shownPack][j].terminated;
}

// The marks fly off to the left and down while the list fades, the lower rows farther.
sf::Vector2f explorerLogic::markPosition(int j) const {
    int y = browserRowTop + browserRowHeight * j;
    return sf::Vector2f(static_cast<float>(y - 240) * (listBrightness - 255) / 255,
                        static_cast<float>(y) + (255 - listBrightness) / 5);
}

sf::Color explorerLogic::dimColour() const {
    auto g = static_cast<sf::Uint8>(static_cast<int>(listBrightness / 2));
    return sf::Color(g, g, g, 255);
}

sf::Color explorerLogic::brightColour() const {
    auto b = static_cast<sf::Uint8>(static_cast<int>(listBrightness));
    return sf::Color(b, b, b, 255);
}

// Rows lie one under the other, so at most one is hovered; all four bounds are strict. Rows
// whose top lies below the drawing space are never hovered, even by a pointer off the window.
bool explorerLogic::pickRow() {
    hoveredRow = -1;
    if (mouseX <= 50 || mouseX >= 320 || mouseY <= browserRowTop)
        return false;
    int j = (mouseY - browserRowTop) / browserRowHeight;
    int top = browserRowTop + browserRowHeight * j;
    if (mouseY == top || top >= browserSpaceHeight || j >= shownRowCount())
        return false;
    const explorerLevel& hovered = packs[shownPack][j];
    if (hovered.snapshot != shownSnapshot) {
        // The old picture fades out first; the new file is read only once it is nearly gone.
        if (snapshotAlpha < 0.1) {
            shownSnapshot = hovered.snapshot;
            toLoad = &shownSnapshot;
            ++snapshotLoads;
            snapshotFadeIn = true;
            picturePosition = sf::Vector2f(320, 240);
        } else {
            snapshotFadeIn = false;
        }
    }
    if (mouseClick) {
        chosen = &hovered.path;
        return true;
    }
    hoveredRow = j;
    return false;
}

bool explorerLogic::previousPack() {
    if (currentPack > 0) {
        --currentPack;
        return true;
    }
    scrollSpeed = -0.2f;
    return false;
}

bool explorerLogic::nextPack() {
    if (currentPack < packCount - 1) {
        ++currentPack;
        return true;
    }
    scrollSpeed = 0.2f;
    return false;
}

// Outside the top band the corners keep the colours the band gave them last.
void explorerLogic::pressCorners() {
    if (mouseY < 0 || mouseY >= 200)
        return;
    leftCorner = cornerIdle;
    rightCorner = cornerIdle;
    if (mouseX >= 0 && mouseX <= 200) {
        leftCorner = sf::Color::White;
        if (mouseClick)
            previousPack();
    } else if (mouseX >= 440 && mouseX <= 640) {
        rightCorner = sf::Color::White;
        if (mouseClick)
            nextPack();
    }
}

// A held arrow moves one pack every 7 frames, or bounces every 15 at an end; Left wins.
void explorerLogic::pressArrows(const frameInput& input) {
    int& count = timeCountBeforeKeyboardAction;
    if (input.leftKey) {
        if (count == 0)
            count = previousPack() ? 7 : 15;
    } else if (input.rightKey && count == 0) {
        count = nextPack() ? 7 : 15;
    }
    if (count > 0)
        --count;
}

// Steps of 0.1 formed in double precision: nine take a full picture below 0.1, and nine or
// ten bring it back to 1.
void explorerLogic::fadeSnapshot() {
    pictureDrawn = snapshotAlpha >= 0.1;
    if (pictureDrawn)
        pictureAlpha = static_cast<sf::Uint8>(static_cast<int>(snapshotAlpha * 255));
    pictureDrawnAt = picturePosition;
    if (snapshotFadeIn && snapshotAlpha < 1.0) {
        snapshotAlpha = static_cast<float>(snapshotAlpha + 0.1);
        picturePosition.y += 1;
    }
    if (!snapshotFadeIn && snapshotAlpha > 0)
        snapshotAlpha = static_cast<float>(snapshotAlpha - 0.1);
}

namespace {

// A picture that cannot be loaded, or one larger than the browser takes, is no error here: the
// browser draws without it.
bool loadIfPresent(sf::Texture& texture, const std::string& file) {
    sf::Image picture;
    if (loadPicture(file, picture, maxBrowserPictureSide) != fileStatus::read ||
        !texture.loadFromImage(picture))
        return false;
    // Pictures were smoothed by default in the library this game grew up on.
    texture.setSmooth(true);
    return true;
}

const float labelWidth = 150;
const unsigned smallestLabelSize = 12;
// A level's name runs from its row's left to the snapshot's.
const float rowWidth = 320 - 35;

// The longest beginning of the probe's text that fits in `width` with an ellipsis after it. The
// probe is measured, not the text shown, so that a long name's layout is never kept.
sf::String cutString(sf::Text probe, float width) {
    const sf::String whole = probe.getString();
    if (probe.getLocalBounds().width <= width)
        return whole;
    const sf::String ellipsis(sf::Uint32(0x2026));
    std::size_t fits = 0, over = whole.getSize();
    while (over - fits > 1) {
        const std::size_t middle = (fits + over) / 2;
        probe.setString(whole.substring(0, middle) + ellipsis);
        if (probe.getLocalBounds().width <= width)
            fits = middle;
        else
            over = middle;
    }
    return whole.substring(0, fits) + ellipsis;
}

} // namespace

void cutToWidth(sf::Text& text, float width) {
    text.setString(cutString(text, width));
}

void fitPackLabel(sf::Text& label) {
    sf::Text probe(label);
    unsigned size = 32;
    probe.setCharacterSize(size);
    while (probe.getLocalBounds().width > labelWidth && size > smallestLabelSize) {
        --size;
        probe.setCharacterSize(size);
    }
    label.setCharacterSize(size);
    label.setString(cutString(probe, labelWidth));
    sf::FloatRect bounds = label.getLocalBounds();
    label.setOrigin(bounds.left + bounds.width / 2, 0);
}

bool coverMayShow(float x, unsigned width) {
    return x < spaceWidth && x + static_cast<float>(width) > 0;
}

bool coverFarOff(float x, unsigned width) {
    return x >= spaceWidth + packSpacing || x + static_cast<float>(width) <= -packSpacing;
}

explorerScene::explorerScene(const levelFolder& catalogue) {
    loadIfPresent(cornerImage, "img/imgLeftCorner.png");
    leftCorner.setTexture(cornerImage, true);
    rightCorner.setTexture(cornerImage, true);
    int w = static_cast<int>(cornerImage.getSize().x);
    int h = static_cast<int>(cornerImage.getSize().y);
    rightCorner.setTextureRect(sf::IntRect(w, 0, -w, h)); // mirrored
    rightCorner.setPosition(440, 0);
    loadIfPresent(markImage, "img/imgTerminated.png");
    mark.setTexture(markImage, true);
    font.loadFromFile("font/Justus-Bold.ttf");
    // Loaded but not attached: the first hovered level's picture replaces it unseen.
    loadIfPresent(snapshotImage, "level/pack1/Drusetal/snapshot.png");

    packs.reserve(catalogue.packs.size());
    for (const pack& p : catalogue.packs) {
        packView& view = packs.emplace_back();
        view.label.setString(p.name);
        view.label.setFont(font);
        fitPackLabel(view.label);
        const float half = view.label.getLocalBounds().width / 2;
        view.source = &p;
        const float coverWidth = static_cast<float>(p.coverBound().x);
        packLeft = std::min(packLeft, 100 - half);
        packRight = std::max({packRight, 100 + half, coverWidth});
        view.rows.reserve(p.levels.size());
        for (const level& l : p.levels)
            cutToWidth(view.rows.emplace_back(l.name, font, nameSize), rowWidth);
    }
}

void explorerScene::loadSnapshot(const std::string& file) {
    if (!loadIfPresent(snapshotImage, file))
        snapshotImage = sf::Texture();
    picture = sf::Sprite(snapshotImage);
}

void explorerScene::holdCovers(int stripX, std::size_t begin, std::size_t end) {
    auto left = [stripX](std::size_t i) {
        return static_cast<float>(stripX) + packSpacing * static_cast<float>(i);
    };
    auto far = [&](std::size_t i) {
        if (!coverFarOff(left(i), packs[i].source->coverBound().x))
            return false;
        releaseCover(packs[i]);
        return true;
    };
    heldCovers.erase(std::remove_if(heldCovers.begin(), heldCovers.end(), far), heldCovers.end());
    for (std::size_t i = begin; i < end; ++i) {
        packView& view = packs[i];
        if (view.coverTexture || !coverMayShow(left(i), view.source->coverBound().x))
            continue;
        const sf::Image& picture = *view.source->cover();
        std::weak_ptr<sf::Texture>& shared = coverImages[&picture];
        view.coverTexture = shared.lock();
        if (!view.coverTexture) {
            auto made = std::make_shared<sf::Texture>();
            made->loadFromImage(picture);
            made->setSmooth(true);
            shared = made;
            view.coverTexture = std::move(made);
        }
        view.coverPicture = &picture;
        view.cover.setTexture(*view.coverTexture, true);
        heldCovers.push_back(i);
    }
}

void explorerScene::releaseCover(packView& view) {
    view.cover = sf::Sprite();
    view.coverTexture.reset();
    auto found = coverImages.find(view.coverPicture);
    if (found != coverImages.end() && found->second.expired())
        coverImages.erase(found);
    view.coverPicture = nullptr;
    view.source->releaseCover();
}

void explorerScene::draw(sf::RenderTarget& target, const explorerLogic& logic) {
    target.clear(sf::Color(0, 0, 0, 255));
    // Only the packs whose label or cover may reach into the drawing space are drawn; the rest
    // would leave no pixel.
    const double x0 = logic.stripX;
    const double first = std::floor((-packRight - x0) / packSpacing);
    const double last = std::ceil((spaceWidth - packLeft - x0) / packSpacing);
    const std::size_t begin =
        static_cast<std::size_t>(std::clamp(first, 0.0, double(packs.size())));
    const std::size_t end =
        static_cast<std::size_t>(std::clamp(last + 1, 0.0, double(packs.size())));
    holdCovers(logic.stripX, begin, end);
    for (std::size_t i = begin; i < end; ++i) {
        packView& view = packs[i];
        const float x = static_cast<float>(logic.stripX) + packSpacing * static_cast<float>(i);
        view.label.setPosition(x + 100, 200);
        target.draw(view.label);
        view.cover.setPosition(x, 0);
        target.draw(view.cover);
    }
    sf::Color dim = logic.dimColour();
    sf::Color bright = logic.brightColour();
    mark.setColor(bright);
    for (int j = 0; j < logic.drawnRowCount(); ++j) {
        sf::Text& name = packs[logic.shownPack].rows[j];
        name.setPosition(35, static_cast<float>(browserRowTop + browserRowHeight * j));
        name.setFillColor(dim);
        target.draw(name);
        if (logic.rowTerminated(j)) {
            mark.setPosition(logic.markPosition(j));
            target.draw(mark);
        }
        name.setFillColor(j == logic.hoveredRow ? bright : dim);
        target.draw(name);
    }
    leftCorner.setColor(logic.leftCorner);
    target.draw(leftCorner);
    rightCorner.setColor(logic.rightCorner);
    target.draw(rightCorner);
    if (logic.pictureDrawn) {
        picture.setColor(sf::Color(255, 255, 255, logic.pictureAlpha));
        picture.setPosition(logic.pictureDrawnAt);
        target.draw(picture);
    }
}

void explorerScene::show(gameWindow& window, const explorerLogic& logic) {
    explorerPicture now = logic.picture();
    if (!window.needsRedraw() && shown && *shown == now) {
        window.displayKept();
        return;
    }
    draw(window, logic);
    window.display();
    shown = now;
}

bool explore(std::string& path, gameWindow& window, int& n) {
    flushEvent(window);
    openCentred(window, 640, 480, "Quarn", sf::Style::Resize | sf::Style::Close);
    levelFolder catalogue;
    explorerScene scene(catalogue);
    explorerLogic logic(explorerPacks(catalogue), n);
    sf::Clock clock;
    for (;;) {
        explorerLogic::outcome outcome = logic.step(readFrameInput(window));
        if (outcome != explorerLogic::outcome::carryOn) {
            n = logic.currentPack;
            if (outcome == explorerLogic::outcome::leave)
                return false;
            path = logic.chosenPath();
            return true;
        }
        if (const std::string* file = logic.snapshotToLoad())
            scene.loadSnapshot(*file);
        scene.show(window, logic);
        paceFrame(clock);
    }
}
