// Entry point: the splash screen, then the outer loop that alternates between browser and board.
#include "checkedFile.hpp"
#include "explorer.hpp"
#include "globalDef.hpp"
#include "niveau.hpp"
#include "pictureFile.hpp"
#include "sauvegarde.hpp"

#include <iostream>
#include <optional>
#include <string>

void intro() {
    sf::Image picture;
    loadPicture("img/accueil.png", picture);
    sf::Texture texture;
    // loadPicture leaves the picture empty when it fails; the splash then still opens, without an
    // image.
    if (picture.getSize().x > 0 && picture.getSize().y > 0)
        texture.loadFromImage(picture);
    sf::Sprite sprite(texture);

    sf::RenderWindow splash;
    openCentred(splash, 397, 264, "Brumold", sf::Style::None);
    splash.draw(sprite);
    splash.display();
    sf::sleep(sf::seconds(3));
}

// Plays one loaded level frame by frame until the player leaves or solves it.
void playLevel(niveau& board, gameWindow& window) {
    // Opens the window at the board's pixel size, before the first step maps the pointer into it.
    board.screenSeetle(window);
    sf::Clock clock;
    bool playing = true;
    while (playing) {
        board.step(window);
        board.draw(window);
        paceFrame(clock);
        // Tested after the draw, so the final position is on screen before an end effect starts.
        if (board.escaped || board.won)
            playing = false;
    }
}

// Records a solved level. Another copy of the game may hold the record's lock: while the win
// waits for it, the board stays on screen and answers its window, and the player's leaving
// (Escape or a close request) means not to wait any longer.
void recordWin(niveau& board, gameWindow& window, const std::string& path) {
    sf::Clock waiting;
    sf::Clock frame;
    bool hurry = false;
    try {
        while (!sauvegarde::tryTerminate(path, waiting.getElapsedTime().asSeconds(), hurry)) {
            hurry = readFrameInput(window).leave;
            board.draw(window);
            paceFrame(frame);
        }
    } catch (const char* message) {
        std::cerr << message << std::endl;
    }
}

void reportBadLevel(const std::string& message) {
    std::cout << "Erreur dans la description du niveau:" << message << std::endl;
}

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    const displayConnection display;
    if (!display.opened()) {
        std::cerr << display.failure() << std::endl;
        return 1;
    }
    // The launcher asks this before it prepares the player's directory. Other arguments are
    // ignored.
    if (argc == 2 && std::string(argv[1]) == "--check-display")
        return 0;
    intro();
    gameWindow window;
    int rememberedPack = 0;
    bool quit = false;
    while (!quit) {
        try {
            sauvegarde::init();
        } catch (const char*) {
            // No progress file yet: nothing has been solved.
        }
        std::string path;
        if (!explore(path, window, rememberedPack)) {
            quit = true;
            break;
        }
        niveau board;
        if (std::optional<levelRefusal> refused = loadLevel(board, path)) {
            reportBadLevel(refused->message);
            return 0;
        }
        playLevel(board, window);
        if (board.escaped)
            board.displayEscapeEffect(window);
        if (board.won) {
            board.displayWinEffect(window);
            recordWin(board, window, path);
        }
    }
    return 0;
}
