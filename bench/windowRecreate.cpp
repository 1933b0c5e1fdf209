// What recreating the window costs in memory, as the game recreates it at every change of screen:
// alternately at the browser's and a board's size, a few paced frames each with their events
// read, the heap in use and the resident size printed every 50 recreations. Run under a display.
#include "globalDef.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

void report(int recreations) {
    const struct mallinfo2 heap = mallinfo2();
    std::cout << recreations << " recreations: heap in use " << heap.uordblks / 1024
              << " KB, resident " << residentKb() << " KB" << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 400;
    gameWindow window;
    sf::Clock clock;
    for (int n = 0; n <= count; n++) {
        const bool browser = n % 2 == 0;
        openCentred(window, browser ? 640 : 280, browser ? 480 : 200, "Quarn",
                    sf::Style::Resize | sf::Style::Close);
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
