// Frame input, event flushing and pacing, shared by the splash, the browser, the board and the
// effects.
#include "globalDef.hpp"

// Turns SFML's event queue and live device state into one frame's input, and spaces frames with a
// clock the caller keeps. Events are drained before the mouse and keys are sampled, so the state
// returned is the latest. The pointer and window size are filled in even without focus, when
// buttons and keys stay false.
frameInput readFrameInput(gameWindow& window, bool arrowKeys) {
    frameInput input;
    sf::Event event;
    while (window.pollEvent(event)) {
        if (event.type == sf::Event::GainedFocus)
            window.redrawNext();
        bool escape = event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape;
        if (escape || event.type == sf::Event::Closed) {
            flushEvent(window);
            input.leave = true;
        }
    }
    if (window.hasFocus()) {
        input.mouseDown = sf::Mouse::isButtonPressed(sf::Mouse::Left);
        input.leftKey = arrowKeys && sf::Keyboard::isKeyPressed(sf::Keyboard::Left);
        input.rightKey = arrowKeys && sf::Keyboard::isKeyPressed(sf::Keyboard::Right);
    }
    sf::Vector2i pointer = sf::Mouse::getPosition(window);
    input.pointerX = pointer.x;
    input.pointerY = pointer.y;
    sf::Vector2u size = window.getSize();
    input.windowWidth = static_cast<int>(size.x);
    input.windowHeight = static_cast<int>(size.y);
    return input;
}

void flushEvent(sf::RenderWindow& window) {
    sf::Event event;
    while (window.pollEvent(event)) {
    }
}

int mapPointer(int pointer, int span, int windowSize) {
    if (windowSize <= 0)
        return 0;
    // The long long product cannot overflow. Pointer -1 with span 100 over 200 pixels gives 0, so
    // a pointer just outside can map onto the edge.
    return static_cast<int>(static_cast<long long>(pointer) * span / windowSize);
}

float frameRest(float elapsed) {
    const double frameLength = 1.0 / 30;
    double rest = frameLength - elapsed;
    return rest > 0 ? static_cast<float>(rest) : 0.f;
}

void paceFrame(sf::Clock& clock) {
    float rest = frameRest(clock.getElapsedTime().asSeconds());
    if (rest > 0)
        sf::sleep(sf::seconds(rest));
    // Restarted after the sleep, so time overslept is not taken off the next frame.
    clock.restart();
}
