// Fuzz target: picture bytes through the game's checked decoders, as a file of a level holds them.
#include "pictureFile.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sf::Image picture;
    const fileStatus status = decodePicture(data, size, picture);
    const sf::Vector2u got = picture.getSize();
    if (status != fileStatus::read) {
        if (got.x != 0 || got.y != 0) {
            std::fputs("a picture that did not load has a size\n", stderr);
            std::abort();
        }
        return 0;
    }
    const auto side = static_cast<unsigned>(maxBoardSide);
    if (got.x == 0 || got.y == 0 || got.x > side || got.y > side) {
        std::fputs("a loaded picture is empty or larger than the board's limit\n", stderr);
        std::abort();
    }
    // The last pixel's bytes belong to the picture: the sanitizer checks every one is there.
    const sf::Uint8* last = picture.getPixelsPtr() + (std::size_t(got.x) * got.y - 1) * 4;
    volatile sf::Uint8 sum = last[0] + last[1] + last[2] + last[3];
    (void)sum;
    return 0;
}
