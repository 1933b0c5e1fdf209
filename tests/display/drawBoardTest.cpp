// The board's batched drawing shows exactly what drawing square by square shows, and a board
// shown again undrawn shows what drawing it anew would.
#include "endEffect.hpp"
#include "niveau.hpp"
#include "shownPixels.hpp"

#include <SFML/Graphics.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

const int cell = 32;
const int columns = 15, rows = 10;
const unsigned boardWidth = columns * cell, boardHeight = rows * cell;

sf::Color foregroundAt(unsigned x, unsigned y) {
    // Opaque but for a band of half-clear and a band of clear pixels, which the squares carry.
    sf::Uint8 alpha = y >= 64 && y < 72 ? 128 : (x >= 96 && x < 100 ? 0 : 255);
    return sf::Color(static_cast<sf::Uint8>(x * 3), static_cast<sf::Uint8>(y * 5),
                     static_cast<sf::Uint8>((x * 7) ^ (y * 11)), alpha);
}

block& addBlock(niveau& level, std::initializer_list<std::pair<int, int>> places, int w = cell,
                int h = cell) {
    block& b = level.blocks.emplace_back();
    for (auto [x, y] : places) {
        carre c(x, y, w, h);
        b.addCarre(c);
    }
    return b;
}

// A board whose squares cover what the drawing must get right: pictures cut before the moves,
// a foreground smaller than the board (white beyond it), clear and half-clear pixels over the
// background, squares that overlap (later over earlier), off the board's edges, of another size,
// of no size, and a fixed block, which is not drawn. With `solid`, each square's picture is one
// colour of its own instead.
void buildBoard(niveau& level, bool solid = false) {
    level.casex = columns;
    level.casey = rows;
    level.background.create(boardWidth, boardHeight);
    for (unsigned y = 0; y < boardHeight; y++) {
        for (unsigned x = 0; x < boardWidth; x++)
            level.background.setPixel(x, y, sf::Color(40, static_cast<sf::Uint8>(x / 2), 90));
    }
    level.foreground.create(400, 300);
    for (unsigned y = 0; y < 300; y++) {
        for (unsigned x = 0; x < 400; x++)
            level.foreground.setPixel(x, y, foregroundAt(x, y));
    }
    block& walls = addBlock(level, {{0, 0}, {cell, 0}, {2 * cell, 0}});
    walls.setMovable(false);
    for (int row = 1; row < rows - 1; row++) {
        for (int column = 1; column < columns - 1; column += 3)
            addBlock(level, {{column * cell, row * cell}, {(column + 1) * cell, row * cell}});
    }
    addBlock(level, {{12 * cell + 8, 8 * cell + 8}}).setSolidity(2); // past the foreground
    addBlock(level, {{12 * cell, 8 * cell}}).setSolidity(2);
    addBlock(level, {{-10, -12}, {boardWidth - 20, boardHeight - 6}});
    addBlock(level, {{3 * cell, 3 * cell}}, 40, 24);
    addBlock(level, {{5 * cell, 5 * cell}}, 0, cell);
    for (block& b : level.blocks)
        b.chargerImg(level.foreground);
    int colour = 0;
    for (block& b : level.blocks) {
        for (carre& c : b.carres) {
            colour++;
            if (solid && c.img.getSize().x > 0)
                c.img.create(c.img.getSize().x, c.img.getSize().y,
                             sf::Color(static_cast<sf::Uint8>(colour * 40),
                                       static_cast<sf::Uint8>(colour * 7), 200,
                                       colour % 5 == 0 ? 128 : 255));
        }
    }
    int k = 0;
    for (block& b : level.blocks) {
        b.move((k * 37) % 29 - 14, (k * 17) % 23 - 11);
        k++;
    }
}

class BoardDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        window.create(sf::VideoMode(2 * boardWidth, 2 * boardHeight), "board drawing",
                      sf::Style::None);
        buildBoard(level);
    }
    void TearDown() override { window.close(); }

    // The window's pixels after `draw`, over the part of the window the view covers.
    sf::Image frame(const std::function<void()>& draw, unsigned width, unsigned height) {
        window.clear(sf::Color(0, 0, 0, 255));
        draw();
        sf::Image whole = endEffect::capture(window);
        window.display();
        sf::Image part;
        part.create(width, height);
        part.copy(whole, 0, 0,
                  sf::IntRect(0, 0, static_cast<int>(width), static_cast<int>(height)));
        return part;
    }

    // Draws the board both ways on a view of the board stretched over width x height pixels.
    void expectSameFrames(niveau& board, unsigned width, unsigned height) {
        sf::View view(sf::FloatRect(0, 0, boardWidth, boardHeight));
        view.setViewport(
            sf::FloatRect(0, 0, static_cast<float>(width) / static_cast<float>(window.getSize().x),
                          static_cast<float>(height) / static_cast<float>(window.getSize().y)));
        window.setView(view);
        sf::Image batched = frame([&] { board.drawBoard(window); }, width, height);
        sf::Image bySquare = frame(
            [&] {
                window.draw(board.backgroundSprite);
                for (block& b : board.blocks)
                    b.draw(window);
            },
            width, height);
        int differing = 0;
        for (unsigned y = 0; y < height; y++) {
            for (unsigned x = 0; x < width; x++) {
                if (batched.getPixel(x, y) != bySquare.getPixel(x, y) && differing++ == 0)
                    ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(differing, 0);
    }

    gameWindow window;
    niveau level;
};

} // namespace

TEST_F(BoardDrawing, SquaresCarryThePictureCutAtTheirStart) {
    level.drawBoard(window);
    // The first pair of squares was cut at (32, 32) and (64, 32), then moved by (-6, 6).
    sf::Image shown = frame([&] { level.drawBoard(window); }, boardWidth, boardHeight);
    const block& first = *std::next(level.blocks.begin());
    const carre& square = first.carres.back();
    ASSERT_EQ(square.x, 2 * cell - 6);
    ASSERT_EQ(square.y, cell + 6);
    for (unsigned dy : {0u, 5u, 20u}) {
        for (unsigned dx : {0u, 9u, 31u}) {
            SCOPED_TRACE(std::to_string(dx) + ", " + std::to_string(dy));
            EXPECT_EQ(shown.getPixel(static_cast<unsigned>(square.x) + dx,
                                     static_cast<unsigned>(square.y) + dy),
                      foregroundAt(2 * cell + dx, cell + dy));
        }
    }
    // Under the fixed block the background shows.
    EXPECT_EQ(shown.getPixel(40, 5), level.background.getPixel(40, 5));
}

// Where a pixel's centre falls on the edge between two texels, which one nearest sampling takes
// is a matter of rounding, which differs between a picture's own texture and a shared one. So the
// frames are the same at the board's size and at whole scales whatever the pictures; at other
// scales, pictures of one colour each show that no texel of another picture bleeds in.
TEST_F(BoardDrawing, BatchedFramesEqualSquareBySquareFrames) {
    struct row {
        int line;
        bool solid;
        unsigned pageSide; // 0: the library's largest texture
        unsigned width, height;
        bool alike = false; // every square of one size shows the same picture
    } rowsOfCases[] = {
        {__LINE__, false, 0, boardWidth, boardHeight},
        {__LINE__, false, 0, 2 * boardWidth, 2 * boardHeight}, // the window stretched twice
        {__LINE__, false, 64, boardWidth, boardHeight},        // one page for every square
        {__LINE__, false, 36, boardWidth, boardHeight}, // the larger squares on pages of their own
        {__LINE__, false, 300, 2 * boardWidth, 2 * boardHeight}, // pages that are no power of two
        {__LINE__, true, 0, boardWidth * 137 / 100, boardHeight * 3 / 2}, // odd ratios
        {__LINE__, true, 0, boardWidth * 3 / 4, boardHeight * 2 / 3},     // shrunk
        {__LINE__, true, 300, boardWidth * 137 / 100, boardHeight * 3 / 2},
        // Alike pictures share one place in the pages.
        {__LINE__, false, 0, boardWidth, boardHeight, true},
        {__LINE__, false, 64, boardWidth * 137 / 100, boardHeight * 3 / 2, true},
    };
    for (const row& r : rowsOfCases) {
        SCOPED_TRACE(r.line);
        niveau board;
        buildBoard(board, r.solid);
        for (block& b : board.blocks) {
            for (carre& c : b.carres) {
                const sf::Vector2u size = c.img.getSize();
                if (r.alike && size.x > 0)
                    c.img.create(size.x, size.y,
                                 sf::Color(static_cast<sf::Uint8>(size.x * 5), 90, 200));
            }
        }
        board.atlas = blockAtlas(r.pageSide);
        expectSameFrames(board, r.width, r.height);
    }
}

TEST_F(BoardDrawing, ChangesAfterTheFirstFrameShow) {
    struct row {
        int line;
        std::function<void(niveau&)> change;
    } changes[] = {
        {__LINE__, [](niveau& board) { board.blocks.back().move(cell, 0); }},
        {__LINE__,
         [](niveau& board) {
             // Cut again from another picture: the new piece shows.
             sf::Image plain;
             plain.create(boardWidth, boardHeight, sf::Color(250, 10, 10));
             std::next(board.blocks.begin(), 3)->chargerImg(plain);
         }},
        {__LINE__,
         [](niveau& board) {
             // A picture replaced without a new cut: the one made at the first frame still shows.
             std::next(board.blocks.begin(), 4)->carres.front().img.create(10, 40, sf::Color::Red);
         }},
        {__LINE__, [](niveau& board) { std::next(board.blocks.begin(), 2)->setMovable(false); }},
        {__LINE__, [](niveau& board) { board.blocks.front().setMovable(true); }},
        {__LINE__,
         [](niveau& board) {
             block& b = addBlock(board, {{cell, 2 * cell}});
             b.chargerImg(board.foreground);
         }},
        {__LINE__, [](niveau& board) { board.blocks.pop_front(); }},
    };
    for (const row& r : changes) {
        SCOPED_TRACE(r.line);
        niveau board;
        buildBoard(board);
        expectSameFrames(board, boardWidth, boardHeight);
        r.change(board);
        expectSameFrames(board, boardWidth, boardHeight);
    }
}

// The board of buildBoard on its own window, as the level's frame loop opens it, with kept
// frames copied or not, and what a test reads its frames back with.
struct boardOnScreen {
    explicit boardOnScreen(bool copy) {
        buildBoard(level);
        window.allowBufferCopy(copy);
        level.screenSeetle(window);
    }

    niveau level;
    gameWindow window;
    xServer server;
    fullRedraw redraw;
    std::ostringstream cells;
};

// A drag played frame by frame as the level's frame loop plays it, each shown frame read back
// from the X server and held against a full redraw, whichever way the window shows kept frames.
TEST(BoardFrames, EveryShownFrameIsTheFullRedraw) {
    enum action { none, passOver, resize };
    struct step {
        int line;
        int frames;
        sf::Vector2i from, to; // the pointer in board pixels, moved evenly over the frames
        bool down;
        action before;
    } script[] = {
        {__LINE__, 3, {40, 50}, {40, 50}, false, none},
        {__LINE__, 1, {40, 50}, {40, 50}, true, none},      // the first pair of squares held
        {__LINE__, 10, {40, 50}, {140, 70}, true, none},    // dragged into its neighbours
        {__LINE__, 15, {140, 70}, {140, 70}, true, none},   // held still
        {__LINE__, 6, {140, 70}, {140, 100}, true, none},   // straight down
        {__LINE__, 1, {140, 100}, {140, 100}, false, none}, // let go: every block snaps
        {__LINE__, 20, {140, 100}, {140, 100}, false, none},
        {__LINE__, 5, {140, 100}, {140, 100}, false, passOver},
        {__LINE__, 10, {140, 100}, {140, 100}, false, resize},
        {__LINE__, 1, {300, 200}, {300, 200}, true, none}, // a block of the stretched board
        {__LINE__, 8, {300, 200}, {250, 150}, true, none},
        {__LINE__, 20, {250, 150}, {250, 150}, false, none},
    };
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "kept frames copied" : "kept frames left in the window");
        boardOnScreen screen(copy);
        niveau& level = screen.level;
        gameWindow& window = screen.window;
        int still = 0;
        for (const step& s : script) {
            SCOPED_TRACE(s.line);
            if (s.before == passOver)
                screen.server.passOver(window);
            if (s.before == resize) {
                // Twice as large, where nearest sampling is the same in the window and in the
                // upside-down picture the redraw is made on; kept on the screen to be read.
                window.setPosition(sf::Vector2i(0, 0));
                window.setSize(sf::Vector2u(2 * boardWidth, 2 * boardHeight));
            }
            for (int frame = 0; frame < s.frames; ++frame) {
                const sf::Vector2i at = s.from + (s.to - s.from) * (frame + 1) / s.frames;
                frameInput input = readFrameInput(window);
                input.pointerX = at.x * input.windowWidth / static_cast<int>(boardWidth);
                input.pointerY = at.y * input.windowHeight / static_cast<int>(boardHeight);
                input.mouseDown = s.down;
                std::vector<sf::Vector2i> before;
                for (const block& b : level.blocks)
                    for (const carre& c : b.carres)
                        before.emplace_back(c.x, c.y);
                level.play(input, screen.cells);
                level.draw(window);
                const sf::Image shown = screen.server.shown(window);
                const sf::Image redrawn = screen.redraw(window, [&](sf::RenderTarget& target) {
                    target.clear(sf::Color(0, 0, 0, 255));
                    level.drawBoard(target);
                });
                const int differing = differingPixels(shown, redrawn);
                if (differing != 0) {
                    ADD_FAILURE() << "frame " << frame << ": " << differing << " pixels differ";
                    break;
                }
                std::size_t k = 0;
                bool moved = false;
                for (const block& b : level.blocks)
                    for (const carre& c : b.carres)
                        moved = moved || before[k++] != sf::Vector2i(c.x, c.y);
                still += moved ? 0 : 1;
            }
        }
        // Most frames move nothing: those were held against a redraw too.
        EXPECT_GT(still, 50);
        window.close();
    }
}

// A board at rest neither draws nor copies its frame: what another program paints over the window
// without an exposure stays. An exposure must repair the window, whichever way it shows frames.
TEST(BoardFrames, AtRestOnlyAnExposureRepairsTheWindow) {
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "kept frames copied" : "kept frames left in the window");
        boardOnScreen screen(copy);
        niveau& level = screen.level;
        gameWindow& window = screen.window;
        const auto playFrames = [&](int frames) {
            for (int frame = 0; frame < frames; ++frame) {
                frameInput input = readFrameInput(window);
                input.pointerX = input.pointerY = 5;
                input.mouseDown = false;
                level.play(input, screen.cells);
                level.draw(window);
            }
        };
        const auto differing = [&] {
            return differingPixels(screen.server.shown(window),
                                   screen.redraw(window, [&](sf::RenderTarget& target) {
                                       target.clear(sf::Color(0, 0, 0, 255));
                                       level.drawBoard(target);
                                   }));
        };
        playFrames(5);
        EXPECT_EQ(differing(), 0);
        screen.server.scribble(window);
        playFrames(10);
        EXPECT_GT(differing(), static_cast<int>(boardWidth / 4 * (boardHeight / 4)) / 2);
        screen.server.passOver(window);
        playFrames(1);
        EXPECT_EQ(differing(), 0);
        window.close();
    }
}
