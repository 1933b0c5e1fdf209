// The game's one window: how its frames reach the screen, and how it is opened.
#pragma once

#include <SFML/Graphics.hpp>
#include <memory>
#include <string>

struct _XDisplay; // Xlib's Display

// The one window of the game. SFML 2.5 windows do not time their frames, and the end-of-level
// effects need the length of the last displayed frame, so every display goes through here.
//
// A screen at rest need not draw: a frame drawn and shown with `display` is kept, and
// `displayKept` leaves it in the window, neither drawn nor copied, unless the X server has
// since painted over part of the window (an exposure). Where the driver can copy its back
// buffer to the window (GLX_MESA_copy_sub_buffer), frames are shown by copying it, so the back
// buffer always holds the kept frame and an exposure is repaired by copying it again; elsewhere
// frames are swapped and an exposure makes the next frame a drawn one.
class gameWindow : public sf::RenderWindow {
public:
    gameWindow();
    gameWindow(sf::VideoMode mode, const sf::String& title, sf::Uint32 style = sf::Style::Default,
               const sf::ContextSettings& settings = sf::ContextSettings());
    ~gameWindow() override;

    // Shows the frame just drawn and keeps it.
    void display();
    // Shows the frame just drawn over the kept one, which it differs from only inside `changed`
    // (window pixels). Only where frames are copied: elsewhere nothing is left to draw over.
    void display(const sf::IntRect& changed);
    // Leaves the kept frame shown, repairing what an exposure took from it. Only while
    // `needsRedraw` is false.
    void displayKept();
    // True when the window may not show the kept frame and cannot get it back without a
    // drawing: a new window, one resized or given focus since the frame was shown, one exposed
    // where frames are not copied, or after `redrawNext`.
    bool needsRedraw();
    void redrawNext() { lost = true; }
    // Seconds between the last two frames shown, drawn or kept (0 before the second one).
    float getFrameTime() const { return frameTime; }

    // Whether frames are shown by copying the back buffer; `allowBufferCopy(false)` shows them
    // as on a driver that cannot, for a test of that way.
    bool copiesBuffer();
    void allowBufferCopy(bool allowed) { copyAllowed = allowed; }

private:
    struct x11Side; // the X connection that hears exposures, and the driver's copy
    void watch();
    void present(const sf::IntRect& part);
    void frameShown();

    std::unique_ptr<x11Side> x11;
    sf::WindowHandle keptHandle = 0; // the window that shows the kept frame
    sf::Vector2u driverSize;         // its size as the driver last took it
    bool lost = true;
    bool exposed = false; // part of the kept frame was painted over since it was shown
    bool copyAllowed = true;
    sf::Clock sinceLastDisplay;
    float frameTime = 0.f;
};

// Creates (or recreates) the window with the game's pixel format and centres it on the desktop,
// using the integer halves of the desktop and of the size the new window reports.
void openCentred(sf::RenderWindow& window, unsigned width, unsigned height, const char* title,
                 sf::Uint32 style);

// A connection to the X display, opened before SFML is touched: SFML aborts the process when it
// cannot open the display. Kept for the run, so that a server that resets when its last client
// leaves cannot do so between this connection and SFML's own.
class displayConnection {
public:
    displayConnection();
    bool opened() const { return display != nullptr; }
    // The one line that says which display could not be opened.
    std::string failure() const;

private:
    struct closer {
        void operator()(_XDisplay* display) const;
    };
    std::unique_ptr<_XDisplay, closer> display;
};
