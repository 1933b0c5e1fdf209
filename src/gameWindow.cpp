// Shows the game's frames, keeping the last one where the driver can copy its back buffer, and
// opens the window centred.
#include "gameWindow.hpp"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>
#include <cstring>
#include <memory>

struct gameWindow::x11Side {
    struct closer {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    // A connection of our own: SFML does not listen for exposures, and selecting them on its
    // connection would replace the events it listens for.
    std::unique_ptr<Display, closer> exposures;
    PFNGLXCOPYSUBBUFFERMESAPROC copySubBuffer = nullptr;
};

gameWindow::gameWindow() = default;
gameWindow::gameWindow(sf::VideoMode mode, const sf::String& title, sf::Uint32 style,
                       const sf::ContextSettings& settings)
    : sf::RenderWindow(mode, title, style, settings) {}
gameWindow::~gameWindow() = default;

// Called for every new window the object shows: the old one's exposures no longer matter.
void gameWindow::watch() {
    if (!x11) {
        x11 = std::make_unique<x11Side>();
        x11->exposures.reset(XOpenDisplay(nullptr));
        if (setActive()) {
            Display* display = glXGetCurrentDisplay();
            const char* extensions =
                display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
            if (extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
                x11->copySubBuffer = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(
                    glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
        }
    }
    if (x11->exposures && getSystemHandle() != 0) {
        XSelectInput(x11->exposures.get(), getSystemHandle(), ExposureMask);
        XFlush(x11->exposures.get());
    }
    keptHandle = getSystemHandle();
    driverSize = getSize();
    lost = true;
    exposed = false;
}

bool gameWindow::copiesBuffer() {
    if (keptHandle != getSystemHandle())
        watch();
    return copyAllowed && x11->copySubBuffer != nullptr;
}

bool gameWindow::needsRedraw() {
    if (keptHandle != getSystemHandle())
        watch();
    if (Display* display = x11->exposures.get()) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.window == keptHandle)
                exposed = true;
        }
    }
    if (getSize() != driverSize) {
        // The driver takes a window's new size only at a swap, so a resized window swaps once
        // before it is drawn at its new size. What it swaps out, the kept frame, is what the
        // window showed already.
        sf::RenderWindow::display();
        driverSize = getSize();
        lost = true;
    }
    // Without the copy, what the X server painted over is lost with the swapped-out frame.
    if (exposed && !copiesBuffer())
        lost = true;
    return lost;
}

void gameWindow::present(const sf::IntRect& part) {
    if (copiesBuffer()) {
        // GLX counts rows from the bottom.
        const int height = static_cast<int>(getSize().y);
        if (setActive())
            x11->copySubBuffer(glXGetCurrentDisplay(), glXGetCurrentDrawable(), part.left,
                               height - part.top - part.height, part.width, part.height);
    } else {
        sf::RenderWindow::display();
    }
}

void gameWindow::frameShown() {
    frameTime = sinceLastDisplay.restart().asSeconds();
}

void gameWindow::display() {
    // A frame drawn on a window not yet watched is the first one that window shows.
    if (keptHandle != getSystemHandle())
        watch();
    present(sf::IntRect(sf::Vector2i(), sf::Vector2i(getSize())));
    lost = false;
    exposed = false;
    frameShown();
}

void gameWindow::display(const sf::IntRect& changed) {
    if (keptHandle != getSystemHandle())
        watch();
    // An exposure since the last frame asks for the whole window.
    present(exposed ? sf::IntRect(sf::Vector2i(), sf::Vector2i(getSize())) : changed);
    exposed = false;
    frameShown();
}

// Copying the kept frame every frame cost about a bare loop's clear and swap at rest; the copy
// is made only when an exposure asks for it. One copy of the whole window mends every exposed
// part at once.
void gameWindow::displayKept() {
    if (exposed && copiesBuffer())
        present(sf::IntRect(sf::Vector2i(), sf::Vector2i(getSize())));
    exposed = false;
    frameShown();
}

void openCentred(sf::RenderWindow& window, unsigned width, unsigned height, const char* title,
                 sf::Uint32 style) {
    sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    window.create(sf::VideoMode(width, height, 32), title, style, sf::ContextSettings(24, 8, 0));
    // SFML 2.5 centres new windows wrongly on its own, so the place is always set here.
    sf::Vector2u size = window.getSize();
    window.setPosition(
        sf::Vector2i(static_cast<int>(desktop.width / 2) - static_cast<int>(size.x / 2),
                     static_cast<int>(desktop.height / 2) - static_cast<int>(size.y / 2)));
}

displayConnection::displayConnection() : display(XOpenDisplay(nullptr)) {}

void displayConnection::closer::operator()(_XDisplay* display) const {
    XCloseDisplay(display);
}

std::string displayConnection::failure() const {
    const std::string name = XDisplayName(nullptr);
    if (name.empty())
        return "quarn: cannot open an X display: DISPLAY is not set";
    return "quarn: cannot open the X display \"" + name + "\"";
}
