// quarn-art OUTDIR: draws the game's interface pictures into OUTDIR (the game's img/).
#include "interfaceArt.hpp"

#include <iostream>
#include <stdexcept>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quarn-art OUTDIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    try {
        splashPicture().savePng(dir + "/accueil.png");
        cornerPicture().savePng(dir + "/imgLeftCorner.png");
        solvedMarkPicture().savePng(dir + "/imgTerminated.png");
    } catch (const std::exception& e) {
        std::cerr << "quarn-art: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
