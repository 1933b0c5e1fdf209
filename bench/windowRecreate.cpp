// What recreating the window costs in memory, as the game recreates it at every change of screen:
// alternately at the browser's and a board's size, a few paced frames each with their events
// read, the heap in use and the resident size printed every 50 recreations. With "resize", the
// window is opened once and then resized and moved instead. Run under a display.
#include "globalDef.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>

namespace {

// A field of /proc/self/status in KB. The anonymous part of the resident size is what a leak
// grows: the kernel may drop the pages of mapped libraries at any time, and does here.
long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    }
    return 0;
}

void report(int recreations) {
    const struct mallinfo2 heap = mallinfo2();
    std::cout << recreations << " recreations: heap in use " << heap.uordblks / 1024
              << " KB, resident " << statusKb("VmRSS:") << " KB, of it anonymous "
              << statusKb("RssAnon:") << " KB" << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 400;
    const bool resize = argc > 2 && std::string(argv[2]) == "resize";
    gameWindow window;
    sf::Clock clock;
    for (int n = 0; n <= count; n++) {
        const bool browser = n % 2 == 0;
        const unsigned width = browser ? 640 : 280, height = browser ? 480 : 200;
        if (resize && window.isOpen()) {
            window.setSize(sf::Vector2u(width, height));
            window.setPosition(sf::Vector2i(640 - static_cast<int>(width / 2),
                                            512 - static_cast<int>(height / 2)));
        } else {
            openCentred(window, width, height, "Quarn", sf::Style::Resize | sf::Style::Close);
        }
        for (int frame = 0; frame < 5; frame++) {
            readFrameInput(window);
            window.clear(sf::Color(0, 0, 0, 255));
            window.display();
            paceFrame(clock);
        }
        if (n % 50 == 0)
            report(n);
    }
}
