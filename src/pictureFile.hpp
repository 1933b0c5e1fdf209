// Pictures decoded from files or memory by checked decoders, never by guessing their format.
#pragma once

#include "checkedFile.hpp"

#include <SFML/Graphics.hpp>
#include <cstddef>
#include <string>

// The widest and tallest board in pixels; no picture larger either way is loaded.
constexpr long long maxBoardSide = 8192;
// Bytes read from a picture file at most: more than the largest picture holds even stored
// without compression at 16 bits a channel.
constexpr std::size_t maxPictureBytes = std::size_t(1) << 30;

// A PNG or a JPEG picture from the regular file at `path`, decoded by libpng or libjpeg once its
// signature and header have been checked; `picture` is left empty unless it loads.
fileStatus loadPicture(const std::string& path, sf::Image& picture);
// The same for a picture held in memory.
fileStatus decodePicture(const void* bytes, std::size_t size, sf::Image& picture);
