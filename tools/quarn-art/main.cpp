// quarn-art: draws the game's interface pictures into the game's img/, or its icon theme files.
#include "iconArt.hpp"
#include "interfaceArt.hpp"

#include <iostream>
#include <stdexcept>
#include <string>

// Draws either the interface pictures or the icon theme files into the directory given as second
// argument, the first choosing the set, and turns an exception from drawing or saving into a
// message and status 1.
int main(int argc, char** argv) {
    // Any other argument count leaves the command empty, which matches neither word, so argv[2] is
    // read only when present.
    const std::string command = argc == 3 ? argv[1] : "";
    if (command != "interface" && command != "icon") {
        std::cerr << "usage: quarn-art interface OUTDIR   the splash, corner and solved mark\n"
                     "       quarn-art icon HICOLORDIR    the icon at every size, and as SVG\n";
        return 2;
    }
    const std::string dir = argv[2];
    try {
        if (command == "icon") {
            writeIcons(dir);
        } else {
            splashPicture().savePng(dir + "/accueil.png");
            cornerPicture().savePng(dir + "/imgLeftCorner.png");
            solvedMarkPicture().savePng(dir + "/imgTerminated.png");
        }
    } catch (const std::exception& e) {
        std::cerr << "quarn-art: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
