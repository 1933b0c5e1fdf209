// The level browser: a strip of pack covers, the chosen pack's levels and a snapshot.
#pragma once

#include "fileList.hpp"
#include "globalDef.hpp"

#include <SFML/Graphics.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Runs one visit. True with `path` set when a level was chosen, false when the player left.
// `n` is the remembered pack: read at the start, written back on every return.
bool explore(std::string& path, gameWindow& window, int& n);
int lowerInt(float x);
float Fabs(float x);

// The level rows in the 640 x 480 drawing space: each 30 high from y = 250. Seven lie whole
// inside it; the eighth is cut by the window's bottom, yet its upper part can still be hovered
// and chosen; the ninth and later are out of reach.
constexpr int browserRowTop = 250;
constexpr int browserRowHeight = 30;
constexpr int browserSpaceHeight = 480;
constexpr int browserWholeRows = (browserSpaceHeight - browserRowTop) / browserRowHeight;
constexpr int browserReachableRows =
    (browserSpaceHeight - browserRowTop + browserRowHeight - 1) / browserRowHeight;

// One level as the browser's logic needs it.
struct explorerLevel {
    explorerLevel(std::string path, bool terminated);

    std::string path;
    std::string snapshot; // path + "/snapshot.png", made once so that hovering allocates nothing
    bool terminated;
};
using explorerPack = std::vector<explorerLevel>;

// The catalogue's packs and levels, in catalogue order.
std::vector<explorerPack> explorerPacks(const levelFolder& catalogue);

// For a strip at `scrollPos`: the pack whose list shows (the nearest, the lower one at a half;
// it may lie past the last pack) and the list's brightness, 0 half-way between two packs.
int shownPackAt(float scrollPos);
float listBrightnessAt(float scrollPos);

// What a browser frame shows, as far as it changes from frame to frame: frames with equal
// pictures have the same pixels. The brightness stands for where the marks are.
struct explorerPicture {
    int stripX = 0;
    int shownPack = 0;
    int hoveredRow = -1;
    sf::Color dim, bright;
    float markBrightness = 255; // 255 when no drawn row has a mark
    sf::Color leftCorner, rightCorner;
    bool pictureDrawn = false;
    sf::Uint8 pictureAlpha = 0;
    sf::Vector2f pictureAt;
    int snapshotLoads = 0;
};
bool operator==(const explorerPicture& a, const explorerPicture& b);

// The browser without its window: one call of `step` per frame decides everything the frame
// does, and the fields tell what to draw. Positions are in the 640 x 480 drawing space.
class explorerLogic {
public:
    enum class outcome { carryOn, leave, chosen };

    explorerLogic(std::vector<explorerPack> catalogue, int n);

    outcome step(const frameInput& input);

    // The level of a `chosen` frame.
    const std::string& chosenPath() const { return *chosen; }
    // The file the snapshot picture takes in this frame (a fresh sprite at full size), if any.
    const std::string* snapshotToLoad() const { return toLoad; }

    // The shown pack's rows; none when the shown pack does not exist.
    int shownRowCount() const;
    // Those of them drawn: the rest lie too far below the drawing space to reach into it.
    int drawnRowCount() const;
    explorerPicture picture() const;
    bool rowTerminated(int j) const;
    sf::Vector2f markPosition(int j) const;
    sf::Color dimColour() const;    // every level name
    sf::Color brightColour() const; // the hovered name and the marks

    const int packCount;
    int currentPack;
    float scrollPos;
    float scrollSpeed = 0;
    float listBrightness = 255;
    float snapshotAlpha = 1;
    bool snapshotFadeIn = true;
    std::string shownSnapshot;
    bool mouseWasDown = false;
    bool mouseClick = false;
    int mouseX = -1;
    int mouseY = -1;
    sf::Color leftCorner = sf::Color::White;
    sf::Color rightCorner = sf::Color::White;
    sf::Vector2f picturePosition{320, 240};

    // What the last frame drew: the strip's origin before its move, the pack whose list shows,
    // the hovered row (-1 for none) and the picture as drawn, before its fade step.
    int stripX = 0;
    int shownPack = 0;
    int hoveredRow = -1;
    bool pictureDrawn = false;
    sf::Uint8 pictureAlpha = 255;
    sf::Vector2f pictureDrawnAt{320, 240};
    int snapshotLoads = 0; // files attached to the picture so far

    // Frames left before the arrow keys act again; it outlives visits.
    static int timeCountBeforeKeyboardAction;

private:
    void moveStrip();
    bool pickRow();
    void pressCorners();
    void pressArrows(const frameInput& input);
    void fadeSnapshot();
    bool previousPack();
    bool nextPack();

    std::vector<explorerPack> packs;
    const std::string* chosen = nullptr;
    const std::string* toLoad = nullptr;
};

// Fits a pack name under its cover: at most 150 units wide, origin at the middle of its top. It
// shrinks down to size 12 at the least; a name still too wide there is cut.
void fitPackLabel(sf::Text& label);
// Cuts a text wider than `width` with an ellipsis after as much of it as fits, so that it stays
// one short line whatever the name.
void cutToWidth(sf::Text& text, float width);

// For a cover `width` wide whose left edge stands at `x` in the drawing space: whether it may
// reach into the window, and whether it stands more than a pack's width outside it.
bool coverMayShow(float x, unsigned width);
bool coverFarOff(float x, unsigned width);

// What the browser draws with, loaded once per visit. Texts and sprites point into it, so it
// stays where it was made.
class explorerScene {
public:
    explicit explorerScene(const levelFolder& catalogue);
    explorerScene(const explorerScene&) = delete;
    explorerScene& operator=(const explorerScene&) = delete;

    void loadSnapshot(const std::string& file);
    // Draws the frame in full, without displaying it.
    void draw(sf::RenderTarget& target, const explorerLogic& logic);
    // Draws and displays the frame, or shows the last one again when it would look the same.
    void show(gameWindow& window, const explorerLogic& logic);

private:
    struct packView {
        sf::Text label;
        sf::Sprite cover;
        const pack* source;
        std::shared_ptr<const sf::Texture> coverTexture; // while the cover is held
        const sf::Image* coverPicture = nullptr;         // the picture it was made from
        std::vector<sf::Text> rows;
    };
    // Gives the covers of packs [begin, end) that may reach into the window, with the strip at
    // `stripX`, their pictures and textures, and releases both for the held ones far outside it.
    void holdCovers(int stripX, std::size_t begin, std::size_t end);
    void releaseCover(packView& view);

    sf::Font font;
    sf::Texture cornerImage;
    sf::Texture markImage;
    sf::Texture snapshotImage;
    // One texture a picture while a cover shows it: packs without a cover of their own share
    // one. A picture stays in its pack as long as a texture made from it is held.
    std::map<const sf::Image*, std::weak_ptr<sf::Texture>> coverImages;
    std::vector<std::size_t> heldCovers; // the packs whose covers have their textures
    // How far the labels and covers reach left and right of their packs' places.
    float packLeft = 0, packRight = 0;
    std::optional<explorerPicture> shown;
    sf::Sprite leftCorner;
    sf::Sprite rightCorner;
    sf::Sprite mark;
    sf::Sprite picture;
    std::vector<packView> packs;
};
