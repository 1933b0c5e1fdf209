// What every screen shares: the game's window, one frame's input, event flushing and pacing;
// and the checked reading of files and pictures that the game and its tools share.
#pragma once

#include <SFML/Graphics.hpp>
#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>

// The one window of the game. SFML 2.5 windows do not time their frames, and the end-of-level
// effects need the length of the last displayed frame, so every display goes through here.
//
// A screen at rest need not draw: a frame drawn and shown with `display` is kept, and
// `displayKept` shows it again without drawing. Where the driver can copy its back buffer to the
// window (GLX_MESA_copy_sub_buffer), both copy it, which leaves the back buffer holding the
// kept frame; elsewhere `display` swaps and `displayKept` leaves the window as it is.
class gameWindow : public sf::RenderWindow {
public:
    gameWindow();
    gameWindow(sf::VideoMode mode, const sf::String& title, sf::Uint32 style = sf::Style::Default,
               const sf::ContextSettings& settings = sf::ContextSettings());
    ~gameWindow() override;

    // Shows the frame just drawn and keeps it.
    void display();
    // Shows the kept frame again. Only while `needsRedraw` is false.
    void displayKept();
    // True when the window may not show the kept frame: a new window, or one resized, exposed
    // or given focus since the frame was shown, or after `redrawNext`.
    bool needsRedraw();
    void redrawNext() { lost = true; }
    // Seconds between the last two displays (0 before the second one).
    float getFrameTime() const { return frameTime; }

    // Whether frames are shown by copying the back buffer; `allowBufferCopy(false)` shows them
    // as on a driver that cannot, for a test of that way.
    bool copiesBuffer();
    void allowBufferCopy(bool allowed) { copyAllowed = allowed; }

private:
    struct x11Side; // the X connection that hears exposures, and the driver's copy
    void watch();
    void present();
    void frameShown();

    std::unique_ptr<x11Side> x11;
    sf::WindowHandle keptHandle = 0; // the window that shows the kept frame
    sf::Vector2u driverSize;         // its size as the driver last took it
    bool lost = true;
    bool copyAllowed = true;
    sf::Clock sinceLastDisplay;
    float frameTime = 0.f;
};

// One frame of input as the screens see it: the events of the frame, then the real-time state.
struct frameInput {
    bool leave = false; // Escape was pressed or the window was asked to close
    // Buttons and keys are global in SFML 2.5, so they are read only while our window has focus.
    bool mouseDown = false;
    bool leftKey = false;
    bool rightKey = false;
    int pointerX = 0; // window pixels; outside the window they go negative or past the size
    int pointerY = 0;
    int windowWidth = 1;
    int windowHeight = 1;
};

// Takes every pending event; Escape or a close request sets leave and drops the rest. Regained
// focus asks the window to draw its next frame in full.
frameInput readFrameInput(gameWindow& window);

void flushEvent(sf::RenderWindow& window);

// Maps a window pixel into a drawing space of `span` units stretched over `windowSize` pixels:
// the product first, then a quotient truncated toward zero.
int mapPointer(int pointer, int span, int windowSize);

// How long to sleep after a frame that took `elapsed` seconds so frames come 1/30 s apart.
// The subtraction is done in double precision; no pause for a late frame.
float frameRest(float elapsed);

// Sleeps away the rest of the frame measured by `clock`, then restarts it.
void paceFrame(sf::Clock& clock);

// Creates (or recreates) the window with the game's pixel format and centres it on the desktop,
// using the integer halves of the desktop and of the size the new window reports.
void openCentred(sf::RenderWindow& window, unsigned width, unsigned height, const char* title,
                 sf::Uint32 style);

// Keeps SFML's error stream silent while it lives, for callers that report failures themselves
// or know them to be harmless.
class quietSfmlErrors {
public:
    quietSfmlErrors() : saved(sf::err().rdbuf(nullptr)) {}
    ~quietSfmlErrors() { sf::err().rdbuf(saved); }
    quietSfmlErrors(const quietSfmlErrors&) = delete;
    quietSfmlErrors& operator=(const quietSfmlErrors&) = delete;

private:
    std::streambuf* saved;
};

// The widest and tallest board in pixels; no picture larger either way is loaded.
constexpr long long maxBoardSide = 8192;
// Bytes read from a picture file at most: more than the largest picture holds even stored
// without compression at 16 bits a channel.
constexpr std::size_t maxPictureBytes = std::size_t(1) << 30;

// How reading a file, or a picture from it, ended. Files are opened without blocking and read
// only when they are regular files, so that a FIFO, a device or a huge file named by a level or
// put in place of the progress file cannot stall or exhaust the game.
enum class fileStatus {
    read,
    missing,       // no such file
    unopenable,    // refused by the system: access, a loop of links, a name too long...
    notRegular,    // a directory, a FIFO, a device or a socket
    tooLarge,      // more bytes than the reader takes
    unreadable,    // a read error
    notPicture,    // neither PNG nor JPEG: the game reads no other format
    tooManyPixels, // wider or taller than maxBoardSide
    damaged,       // the decoder stopped at broken data
    outOfMemory,
};

// Reads the regular file at `path` whole into `bytes` when it holds at most `maxBytes` bytes.
fileStatus readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// A PNG or a JPEG picture from the regular file at `path`, decoded by libpng or libjpeg once its
// signature and header have been checked; `picture` is left empty unless it loads.
fileStatus loadPicture(const std::string& path, sf::Image& picture);
// The same for a picture held in memory.
fileStatus decodePicture(const void* bytes, std::size_t size, sf::Image& picture);

// Writes `bytes` to a new file beside `path`, then renames it over `path`: a crash or a full
// disk at any moment leaves the old file or the new one whole, and a link at `path` is
// replaced, never followed. False when the new file could not be put in place.
bool replaceFile(const std::string& path, const std::string& bytes);
