// Reading the game's window back from the X server, and windows passing over it.
#include "shownPixels.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <vector>

// Reads the window's pixels over a separate X connection, disturbs the window from outside, and
// redraws and compares frames for the tests. The connection opens with the xServer and closes with
// it. If it cannot open, display stays null: shown then returns an empty picture, while passOver
// and scribble do nothing.
struct xServer::connection {
    Display* display = XOpenDisplay(nullptr);
    ~connection() {
        if (display)
            XCloseDisplay(display);
    }
};

xServer::xServer() : x(std::make_unique<connection>()) {}
// Defined here, where connection is a complete type, because the unique_ptr has to delete it.
xServer::~xServer() = default;

sf::Image xServer::shown(gameWindow& window) {
    sf::Image pixels;
    Display* display = x->display;
    // Making the window active also makes its GL context current, which glXGetCurrentDisplay below
    // relies on. Requests on two connections have no order between them, so the game's must be
    // finished before this one reads.
    if (!display || !window.setActive())
        return pixels;
    // The game's own connection, on which its frames went out.
    XSync(glXGetCurrentDisplay(), False);
    const sf::Vector2u size = window.getSize();
    XImage* image =
        XGetImage(display, window.getSystemHandle(), 0, 0, size.x, size.y, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    std::vector<sf::Uint8> rgba(4 * size.x * size.y);
    for (unsigned y = 0; y < size.y; y++) {
        for (unsigned x = 0; x < size.x; x++) {
            // The loop's x hides the member x, so the connection is fetched before the loops.
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            sf::Uint8* out = &rgba[4 * (y * size.x + x)];
            // The shifts fit masks of 0xff0000, 0xff00 and 0xff: pixel 0x4080ff gives 64, 128,
            // 255.
            out[0] = static_cast<sf::Uint8>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<sf::Uint8>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<sf::Uint8>(pixel & image->blue_mask);
            out[3] = 255;
        }
    }
    pixels.create(size.x, size.y, rgba.data());
    XDestroyImage(image);
    return pixels;
}

void xServer::passOver(gameWindow& window) {
    Display* display = x->display;
    if (!display)
        return;
    const sf::Vector2i place = window.getPosition();
    const sf::Vector2u size = window.getSize();
    const unsigned long white = WhitePixel(display, DefaultScreen(display));
    // For a 640 x 480 window this covers columns 40 to 359 and rows 30 to 269.
    Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), place.x + 40,
                                       place.y + 30, size.x / 2, size.y / 2, 0, white, white);
    XMapRaised(display, cover);
    XSync(display, False);
    sf::sleep(sf::milliseconds(100));
    XDestroyWindow(display, cover);
    XSync(display, False);
    // The exposure reaches the game's own connection a moment later.
    sf::sleep(sf::milliseconds(100));
}

void xServer::scribble(gameWindow& window) {
    Display* display = x->display;
    if (!display)
        return;
    GC gc = XCreateGC(display, window.getSystemHandle(), 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
    const sf::Vector2u size = window.getSize();
    // At 640 x 480 this paints columns 60 to 219 and rows 50 to 169.
    XFillRectangle(display, window.getSystemHandle(), gc, 60, 50, size.x / 4, size.y / 4);
    XFreeGC(display, gc);
    XSync(display, False);
}

sf::Image fullRedraw::operator()(const gameWindow& window,
                                 const std::function<void(sf::RenderTarget&)>& draw) {
    // The target is kept between calls and made anew only when the size changes. Creating it
    // resets its view, so the view is set afterwards. Old pixels remain, so draw must paint the
    // whole frame itself.
    if (target.getSize() != window.getSize())
        target.create(window.getSize().x, window.getSize().y);
    target.setView(window.getView());
    draw(target);
    // Finishes the drawing into the texture, which must happen before it is copied out.
    target.display();
    return target.getTexture().copyToImage();
}

int differingPixels(const sf::Image& a, const sf::Image& b) {
    if (a.getSize() != b.getSize())
        return -1;
    const sf::Uint8* p = a.getPixelsPtr();
    const sf::Uint8* q = b.getPixelsPtr();
    const std::size_t count = std::size_t{a.getSize().x} * a.getSize().y;
    int differing = 0;
    // Four bytes a pixel, the fourth being the alpha that is skipped. Two empty pictures give 0.
    for (std::size_t i = 0; i < count; i++, p += 4, q += 4) {
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
            differing++;
    }
    return differing;
}
