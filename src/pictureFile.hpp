// Pictures decoded from files or memory by checked decoders, never by guessing their format.
#pragma once

#include "checkedFile.hpp"

#include <SFML/Graphics.hpp>
#include <cstddef>
#include <string>

// The widest and tallest board in pixels; no level picture larger either way is loaded.
constexpr long long maxBoardSide = 8192;
// The widest and tallest cover or snapshot the browser loads: it shows them at 200 and 300
// pixels, and one of the board's size took over 500 MB with its texture.
constexpr long long maxBrowserPictureSide = 2048;
// Bytes read from a picture file at most: more than the largest picture holds even stored
// without compression at 16 bits a channel.
constexpr std::size_t maxPictureBytes = std::size_t(1) << 30;

// A PNG, JPEG, GIF (its first frame), BMP or TGA picture from the regular file at `path`,
// decoded by libpng, libjpeg, giflib or stb_image once its signature and header have been read
// and its size found within `maxSide` pixels either way; `picture` is left empty unless it loads.
fileStatus loadPicture(const std::string& path, sf::Image& picture,
                       long long maxSide = maxBoardSide);
// The same for a picture held in memory.
fileStatus decodePicture(const void* bytes, std::size_t size, sf::Image& picture,
                         long long maxSide = maxBoardSide);
// The size the header of the picture at `path` gives, read as loadPicture reads it but without
// decoding the picture: `read` here does not promise that the rest of the file decodes.
fileStatus readPictureSize(const std::string& path, sf::Vector2u& size,
                           long long maxSide = maxBoardSide);
