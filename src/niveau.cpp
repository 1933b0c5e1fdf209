// One level: loading its description, turning mouse input into block moves, drawing it, and
// handing its end-of-level effect choices to the effects.
#include "niveau.hpp"

#include "endEffect.hpp"
#include "levelReader.hpp"
#include "pushIndex.hpp"
#include "xml.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>

niveau::niveau()
    : escaped(false), won(false), dragging(false), mouseWasDown(false), mouseDown(false),
      mouseClick(false), selected(nullptr), anchorX(0), anchorY(0), sizex(defaultCellSide),
      sizey(defaultCellSide), casex(10), casey(10) {}

namespace {

// A refused name (an empty path) loads nothing.
void loadLevelPicture(sf::Image& picture, const std::string& path) {
    if (path.empty())
        picture = sf::Image();
    else
        loadPicture(path, picture);
}

} // namespace

void niveau::load(std::string path) {
    xml::item document;
    document.load(path + "/level.xml");
    load(document, path, nullptr);
}

void niveau::load(const xml::item& document, const std::string& path, levelObserver* observer) {
    levelParts level = readLevel({sizex, sizey, casex, casey, winEffect, escapeEffect, {}, {}, {}},
                                 document, path, observer);

    sizex = level.sizex;
    sizey = level.sizey;
    casex = level.casex;
    casey = level.casey;
    winEffect = level.winEffect;
    escapeEffect = level.escapeEffect;
    if (level.backgroundPath) {
        loadLevelPicture(background, *level.backgroundPath);
        backgroundTexture.reset();
    }
    if (level.foregroundPath)
        loadLevelPicture(foreground, *level.foregroundPath);
    blocks.splice(blocks.end(), level.blocks);
    // Last: each square's picture is cut where it stands, now that no square will move in
    // memory again.
    for (block& b : blocks)
        b.chargerImg(foreground);
}

std::optional<levelRefusal> loadLevel(niveau& level, const std::string& path,
                                      levelObserver* observer) {
    xml::item document;
    try {
        document.load(path + "/level.xml");
    } catch (const char* message) {
        return levelRefusal{message, true};
    } catch (const std::string& message) {
        return levelRefusal{message, true};
    }
    try {
        level.load(document, path, observer);
    } catch (const char* message) {
        return levelRefusal{message, false};
    }
    return std::nullopt;
}

void niveau::screenSeetle(gameWindow& window) {
    flushEvent(window);
    openCentred(window, static_cast<unsigned>(casex * sizex), static_cast<unsigned>(casey * sizey),
                "Quarn", sf::Style::Resize | sf::Style::Close);
}

void niveau::step(gameWindow& window) {
    frameInput input = readFrameInput(window, false);
    if (play(input, std::cout))
        flushEvent(window);
}

bool niveau::play(const frameInput& input, std::ostream& cellReport) {
    if (input.leave)
        escaped = true;
    mouseDown = input.mouseDown;
    mouseClick = mouseDown && !mouseWasDown;
    mouseWasDown = mouseDown;
    int mx = mapPointer(input.pointerX, casex * sizex, input.windowWidth);
    int my = mapPointer(input.pointerY, casey * sizey, input.windowHeight);
    if (mouseClick) {
        // Flushed at once, so a level designer sees the cell while playing.
        cellReport << "<carre x=\"" << mx / sizex << "\" y=\"" << my / sizey << "\"/>" << std::endl;
    }

    if (dragging && !mouseDown) {
        dragging = false;
        moved = true;
        for (block& b : blocks)
            b.align(sizex, sizey);
        if (isGood()) {
            won = true;
            return true;
        }
    } else if (dragging) {
        drag(mx, my);
    } else if (mouseClick) {
        // Every hit replaces the previous one: the last movable block under the pointer wins.
        for (block& b : blocks) {
            if (b.movable && b.mouseOn(mx, my)) {
                selected = &b;
                dragging = true;
                anchorX = mx;
                anchorY = my;
            }
        }
    }
    return false;
}

namespace {

// A block moves at most this many pixels in one frame of dragging.
const int stepsPerFrame = 26;

} // namespace

void niveau::drag(int mx, int my) {
    // A block held still costs nothing: the index is only worth building for a move.
    if (mx == anchorX && my == anchorY)
        return;
    moved = true;
    pushIndex index(blocks, casex * sizex, casey * sizey);
    dragSteps(index, mx, my);
    index.settle();
}

void niveau::dragSteps(pushIndex& index, int mx, int my) {
    size_t held = index.indexOf(*selected);
    enum { none, horizontalOnly, verticalOnly } lock = none;
    int steps = 0;
    // Every block is saved before every attempt. Once all are saved, a block's saved place can
    // differ from where it stands only after an attempt moved it: saving those blocks alone
    // keeps the cost of an attempt to the blocks it pushes.
    for (block& b : blocks)
        b.savePosition();
    for (;;) {
        int dx = lock == verticalOnly ? 0 : mx - anchorX;
        int dy = lock == horizontalOnly ? 0 : my - anchorY;
        if (dx == 0 && dy == 0)
            return;
        int sx = 0, sy = 0;
        if (std::abs(dx) > std::abs(dy))
            sx = dx > 0 ? 1 : -1;
        else
            sy = dy > 0 ? 1 : -1;
        // A chain pushed on the way it went moves as it did until it reaches another block:
        // the push of a long chain was most of a frame.
        bool moves = index.slide(sx, sy, stepsPerFrame - steps);
        if (!moves) {
            index.settle();
            for (size_t b : index.lastMoved())
                index.blockAt(b).savePosition();
            moves = index.push(held, sx, sy);
        }
        if (moves) {
            anchorX += sx;
            anchorY += sy;
            if (++steps == stepsPerFrame)
                return;
        } else {
            // The blocks it did not move stand where they were saved.
            index.undo();
            // Blocked on one axis, the block slides along the other, once per frame.
            if (lock != none)
                return;
            lock = sy != 0 ? horizontalOnly : verticalOnly;
        }
    }
}

bool niveau::tryMovement(block& b, int dx, int dy) {
    moved = true;
    pushIndex index(blocks, casex * sizex, casey * sizey);
    return index.push(index.indexOf(b), dx, dy);
}

bool niveau::isGood() {
    for (block& b : blocks) {
        if (!b.isGood())
            return false;
    }
    return true;
}

std::size_t niveau::squareCount() const {
    std::size_t count = 0;
    for (const block& b : blocks)
        count += b.carres.size();
    return count;
}

void niveau::rememberShownPlaces() {
    shownPlaces.clear();
    for (const block& b : blocks) {
        for (const carre& c : b.carres)
            shownPlaces.emplace_back(c.x, c.y);
    }
}

// Once loaded, a board changes what it shows only by moving squares: where no square stood
// before or stands now, the frame shows what it showed. What changed is drawn over the kept
// frame where the window shows the board pixel for pixel and keeps its frames in the back buffer.
void niveau::draw(gameWindow& window) {
    if (!window.needsRedraw() && !moved) {
        window.displayKept();
        return;
    }
    moved = false;
    const sf::Vector2u boardSize(static_cast<unsigned>(casex * sizex),
                                 static_cast<unsigned>(casey * sizey));
    if (window.needsRedraw() || !window.copiesBuffer() || window.getSize() != boardSize ||
        window.getView().getSize() != sf::Vector2f(boardSize) ||
        shownPlaces.size() != squareCount() ||
        (!backgroundTexture && background.getSize().x > 0 && background.getSize().y > 0)) {
        window.clear(sf::Color(0, 0, 0, 255));
        drawBoard(window);
        window.display();
        rememberShownPlaces();
        return;
    }
    changed.reset(casex * sizex, casey * sizey);
    std::size_t k = 0;
    for (block& b : blocks) {
        for (carre& c : b.carres) {
            sf::Vector2i& shown = shownPlaces[k++];
            if (shown.x != c.x || shown.y != c.y) {
                changed.mark(shown.x, shown.y, c.width, c.height);
                changed.mark(c.x, c.y, c.width, c.height);
                shown = sf::Vector2i(c.x, c.y);
            }
        }
    }
    if (changed.empty()) {
        window.displayKept();
        return;
    }
    // Under an opaque picture the background need not be drawn.
    for (block& b : blocks) {
        if (!b.movable)
            continue;
        for (carre& c : b.carres) {
            if (c.atlas.opaque)
                changed.hide(c.x, c.y, static_cast<int>(c.atlas.width),
                             static_cast<int>(c.atlas.height));
        }
    }
    if (!drawBoardWithin(window, changed)) {
        window.redrawNext();
        draw(window);
        return;
    }
    window.display(changed.bounds());
}

bool niveau::drawBoardWithin(sf::RenderTarget& target, boardRegion& region) {
    std::vector<sf::Vertex> quads;
    const std::vector<sf::IntRect>& parts = region.unhiddenRectangles();
    // Black first, as the clear leaves it, where the background may not hide it.
    for (const sf::IntRect& part : parts) {
        if (!backgroundOpaque ||
            part.left + part.width > static_cast<int>(background.getSize().x) ||
            part.top + part.height > static_cast<int>(background.getSize().y))
            addQuad(quads, part, sf::Vector2f(), sf::Color(0, 0, 0, 255));
    }
    if (!quads.empty())
        target.draw(quads.data(), quads.size(), sf::Triangles, sf::RenderStates(sf::BlendNone));
    if (backgroundTexture && backgroundSprite.getTexture()) {
        quads.clear();
        const sf::IntRect picture(0, 0, static_cast<int>(backgroundTexture->getSize().x),
                                  static_cast<int>(backgroundTexture->getSize().y));
        for (const sf::IntRect& part : parts) {
            sf::IntRect shown;
            if (part.intersects(picture, shown))
                addQuad(
                    quads, shown,
                    sf::Vector2f(static_cast<float>(shown.left), static_cast<float>(shown.top)));
        }
        if (!quads.empty())
            target.draw(quads.data(), quads.size(), sf::Triangles,
                        sf::RenderStates(&*backgroundTexture));
    }
    return atlas.drawWithin(target, blocks, region);
}

void niveau::drawBoard(sf::RenderTarget& target) {
    if (!backgroundTexture && background.getSize().x > 0 && background.getSize().y > 0) {
        backgroundTexture.emplace();
        if (backgroundTexture->loadFromImage(background)) {
            backgroundSprite.setTexture(*backgroundTexture, true);
            backgroundSprite.setPosition(0.f, 0.f);
        }
        backgroundOpaque = true;
        const sf::Uint8* pixel = background.getPixelsPtr();
        const std::size_t count = std::size_t{background.getSize().x} * background.getSize().y;
        for (std::size_t i = 0; i < count && backgroundOpaque; i++)
            backgroundOpaque = pixel[4 * i + 3] == 255;
    }
    // An unbound sprite draws nothing: without a background the board stays black.
    target.draw(backgroundSprite);
    // A sprite and a texture for every square made drawing a crowded board slower than the frame.
    atlas.draw(target, blocks);
}

void niveau::displayWinEffect(gameWindow& window) {
    if (winEffect.isPredefined)
        displayPredefinedEffect(window, winEffect.predefinedKind);
    else
        displayNoPredefinedEffect(window, winEffect.customEffect);
}

void niveau::displayEscapeEffect(gameWindow& window) {
    if (escapeEffect.isPredefined)
        displayPredefinedEffect(window, escapeEffect.predefinedKind);
    else
        displayNoPredefinedEffect(window, escapeEffect.customEffect);
}

void niveau::displayPredefinedEffect(gameWindow& window, int kind) {
    switch (kind) {
    case 1:
        endEffect::cursorWaveEffect(window);
        break;
    case 2:
        endEffect::progressiveBlur(window);
        break;
    case 3:
        endEffect::flip3d(window);
        break;
    default:
        break;
    }
}

// No level description can name an effect that is not predefined: there is nothing to play.
void niveau::displayNoPredefinedEffect(gameWindow&, std::string) {}
