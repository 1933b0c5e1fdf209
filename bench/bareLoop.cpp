// The least any screen redrawn 30 times a second costs: a 640 x 480 window that is only cleared
// and displayed, paced as the game paces its frames. Runs until its window is closed.
#include "globalDef.hpp"

int main() {
    gameWindow window;
    openCentred(window, 640, 480, "Quarn bare loop", sf::Style::Resize | sf::Style::Close);
    sf::Clock clock;
    while (!readFrameInput(window).leave) {
        window.clear(sf::Color(0, 0, 0, 255));
        // SFML's own display, a swap of buffers: the reference stays a plain SFML program.
        window.sf::RenderWindow::display();
        paceFrame(clock);
    }
}
