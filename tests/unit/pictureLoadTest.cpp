// Reading files and pictures that levels name: only regular files, only PNG and JPEG, bounded.
#include "pictureFile.hpp"

#include "sauvegardeScratch.hpp"

#include <SFML/Graphics.hpp>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// A literal's bytes, NULs included.
template <std::size_t n> std::string bytes(const char (&text)[n]) {
    return std::string(text, n - 1);
}

std::string bigEndian(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return bigEndian(static_cast<std::uint32_t>(data.size())) + body +
           bigEndian(static_cast<std::uint32_t>(crc));
}

// A PNG written by hand, so that every kind the format allows can be made. `rows` are the
// scanlines without their filter byte; an interlaced picture takes whole-byte pixels of
// `pixelBytes` each. The header may claim another size than the rows have.
struct pngPicture {
    std::uint32_t width, height;
    int depth, colourType;
    std::vector<std::string> rows;
    std::string palette = {};
    std::string transparency = {};
    bool interlaced = false;
    int pixelBytes = 0;

    std::string bytes() const {
        std::string header = bigEndian(width) + bigEndian(height);
        header += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0,
                   static_cast<char>(interlaced ? 1 : 0)};
        std::string raw;
        if (!interlaced) {
            for (const std::string& row : rows)
                raw += '\0' + row;
        } else {
            // Adam7: seven passes over the picture, each a smaller picture of its own.
            const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
            const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
            for (int pass = 0; pass < 7; ++pass) {
                for (std::uint32_t y = y0[pass]; y < height; y += dy[pass]) {
                    std::string line;
                    for (std::uint32_t x = x0[pass]; x < width; x += dx[pass])
                        line += rows[y].substr(x * pixelBytes, pixelBytes);
                    if (!line.empty())
                        raw += '\0' + line;
                }
            }
        }
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(&packed[0]), &size,
                 reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
        packed.resize(size);
        std::string file = "\x89PNG\r\n\x1a\n" + chunk("IHDR", header);
        if (!palette.empty())
            file += chunk("PLTE", palette);
        if (!transparency.empty())
            file += chunk("tRNS", transparency);
        return file + chunk("IDAT", packed) + chunk("IEND", "");
    }
};

// Rows of `width` pixels of `pixelBytes` bytes, each byte made from its place.
std::vector<std::string> pattern(unsigned width, unsigned height, int pixelBytes) {
    std::vector<std::string> rows(height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned i = 0; i < width * pixelBytes; ++i)
            rows[y] += static_cast<char>((y * 37 + i * 11) % 256);
    return rows;
}

std::string savedAs(const sf::Image& image, const std::string& extension) {
    const std::string file = "saved." + extension;
    EXPECT_TRUE(image.saveToFile(file));
    return fileBytes(file);
}

sf::Image gradient(unsigned width, unsigned height) {
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 255 / width),
                                     static_cast<sf::Uint8>(y * 255 / height), 128));
    return image;
}

std::string pixelsOf(const sf::Image& image) {
    const sf::Vector2u size = image.getSize();
    if (size.x == 0 || size.y == 0)
        return "";
    return std::string(reinterpret_cast<const char*>(image.getPixelsPtr()), size.x * size.y * 4);
}

// Both ways in: from a file of these bytes and from memory.
void expectBothWays(const std::string& bytes, fileStatus expected, sf::Vector2u size = {0, 0}) {
    writeFile("picture.png", bytes);
    sf::Image fromFile, fromMemory;
    fromFile.create(2, 2, sf::Color::Red); // whatever was there before goes
    EXPECT_EQ(loadPicture("picture.png", fromFile), expected);
    EXPECT_EQ(decodePicture(bytes.data(), bytes.size(), fromMemory), expected);
    EXPECT_EQ(fromFile.getSize(), size);
    EXPECT_EQ(pixelsOf(fromFile), pixelsOf(fromMemory));
}

class PictureLoad : public ::testing::Test {
protected:
    scratchDir dir;
};

TEST_F(PictureLoad, EveryKindOfPngGivesTheSamePixelsAsBefore) {
    struct row {
        int line;
        pngPicture picture;
    } rows[] = {
        {__LINE__, {7, 5, 8, 6, pattern(7, 5, 4)}}, // RGBA
        {__LINE__, {7, 5, 8, 2, pattern(7, 5, 3)}}, // RGB
        {__LINE__,
         {7, 5, 8, 2, pattern(7, 5, 3), "", bytes("\0\x25\0\x30\0\x3b")}},      // a clear colour
        {__LINE__, {9, 3, 1, 0, pattern(2, 3, 1)}},                             // grey, 1 bit
        {__LINE__, {5, 3, 4, 0, pattern(3, 3, 1)}},                             // grey, 4 bits
        {__LINE__, {7, 5, 8, 0, pattern(7, 5, 1)}},                             // grey
        {__LINE__, {7, 5, 8, 4, pattern(7, 5, 2)}},                             // grey and alpha
        {__LINE__, {7, 5, 16, 6, pattern(7, 5, 8)}},                            // 16 bits a channel
        {__LINE__, {7, 5, 16, 0, pattern(7, 5, 2)}},                            // grey, 16 bits
        {__LINE__, {9, 2, 1, 3, pattern(2, 2, 1), "\x10\x20\x30\xf0\xe0\xd0"}}, // palette, 1 bit
        {__LINE__,
         {7, 5, 8, 3, std::vector<std::string>(5, std::string(7, '\x01')), std::string(6, '\x7f'),
          "\x20\x90"}},                                                  // palette and its alphas
        {__LINE__, {13, 11, 8, 6, pattern(13, 11, 4), "", "", true, 4}}, // interlaced RGBA
        {__LINE__, {13, 11, 8, 2, pattern(13, 11, 3), "", "", true, 3}}, // interlaced RGB
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const std::string bytes = r.picture.bytes();
        sf::Image before;
        ASSERT_TRUE(before.loadFromMemory(bytes.data(), bytes.size()));
        expectBothWays(bytes, fileStatus::read, before.getSize());
        sf::Image now;
        ASSERT_EQ(decodePicture(bytes.data(), bytes.size(), now), fileStatus::read);
        EXPECT_EQ(pixelsOf(now), pixelsOf(before));
    }
}

// The pictures the game ships, as the decoder SFML bundles gave them.
TEST_F(PictureLoad, ShippedPicturesKeepTheirPixels) {
    int pictures = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(std::string(QUARN_SOURCE_DIR) + "/data")) {
        if (entry.path().extension() != ".png")
            continue;
        SCOPED_TRACE(entry.path().string());
        sf::Image before, now;
        ASSERT_TRUE(before.loadFromFile(entry.path().string()));
        ASSERT_EQ(loadPicture(entry.path().string(), now), fileStatus::read);
        EXPECT_EQ(now.getSize(), before.getSize());
        EXPECT_EQ(pixelsOf(now), pixelsOf(before));
        ++pictures;
    }
    EXPECT_GE(pictures, 100);
}

TEST_F(PictureLoad, JpegLoadsCloseToWhatWasSaved) {
    const sf::Image original = gradient(40, 24);
    const std::string bytes = savedAs(original, "jpg");
    expectBothWays(bytes, fileStatus::read, {40, 24});
    sf::Image loaded;
    ASSERT_EQ(decodePicture(bytes.data(), bytes.size(), loaded), fileStatus::read);
    for (unsigned y = 0; y < 24; y += 5)
        for (unsigned x = 0; x < 40; x += 7) {
            const sf::Color a = original.getPixel(x, y), b = loaded.getPixel(x, y);
            EXPECT_NEAR(a.r, b.r, 16) << x << "," << y;
            EXPECT_NEAR(a.g, b.g, 16) << x << "," << y;
            EXPECT_NEAR(a.b, b.b, 16) << x << "," << y;
            EXPECT_EQ(b.a, 255);
        }
}

TEST_F(PictureLoad, OnlyPngAndJpegOfTheBoardsSizeLoad) {
    const std::string png = pngPicture{4, 4, 8, 2, pattern(4, 4, 3)}.bytes();
    const std::string jpeg = savedAs(gradient(16, 16), "jpg");
    const unsigned side = static_cast<unsigned>(maxBoardSide);
    struct row {
        int line;
        std::string bytes;
        fileStatus expected;
        sf::Vector2u size = {0, 0};
    } rows[] = {
        {__LINE__,
         pngPicture{side, 1, 8, 0, {std::string(side, 'a')}}.bytes(),
         fileStatus::read,
         {side, 1}},
        {__LINE__, savedAs(gradient(1, side), "jpg"), fileStatus::read, {1, side}},
        {__LINE__, pngPicture{side + 1, 1, 8, 0, {std::string(side + 1, 'a')}}.bytes(),
         fileStatus::tooManyPixels},
        {__LINE__, savedAs(gradient(side + 1, 1), "jpg"), fileStatus::tooManyPixels},
        // Headers that claim far more than the file holds.
        {__LINE__, pngPicture{23000, 23000, 8, 2, {std::string(3, 'a')}}.bytes(),
         fileStatus::tooManyPixels},
        {__LINE__, pngPicture{1, 100000, 8, 2, {std::string(3, 'a')}}.bytes(),
         fileStatus::tooManyPixels},
        {__LINE__, pngPicture{4000, 4000, 8, 2, {std::string(3, 'a')}}.bytes(),
         fileStatus::damaged},
        {__LINE__, png.substr(0, png.size() / 2), fileStatus::damaged},
        {__LINE__, png.substr(0, 8), fileStatus::damaged},
        {__LINE__, jpeg.substr(0, jpeg.size() / 2), fileStatus::damaged},
        {__LINE__, jpeg.substr(0, 3), fileStatus::damaged},
        {__LINE__, fileBytes(std::string(QUARN_SOURCE_DIR) + "/tests/fixtures/jpeg-assert.jpg"),
         fileStatus::damaged},
        // Every other format the decoders SFML bundles read, whatever the file's name.
        {__LINE__, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 16\n\x02\x02\x00\x10",
         fileStatus::notPicture},
        {__LINE__, savedAs(gradient(4, 4), "bmp"), fileStatus::notPicture},
        {__LINE__, savedAs(gradient(4, 4), "tga"), fileStatus::notPicture},
        {__LINE__, bytes("GIF89a\1\0\1\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;"),
         fileStatus::notPicture},
        {__LINE__, bytes("8BPS\0\1\0\0\0\0\0\0\0\3\0\0\0\1\0\0\0\1\0\x08\0\3"),
         fileStatus::notPicture},
        {__LINE__, bytes("P6\n1 1\n255\n\xff\0\0"), fileStatus::notPicture},
        {__LINE__, bytes("\x53\x80\xf6\x34") + std::string(84, '\0') + "PICT",
         fileStatus::notPicture},
        {__LINE__, "", fileStatus::notPicture},
        {__LINE__, "not a picture", fileStatus::notPicture},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        expectBothWays(r.bytes, r.expected, r.size);
    }
}

// Files that are no pictures at all: none blocks, none is read through.
TEST_F(PictureLoad, OnlyRegularFilesAreRead) {
    ASSERT_EQ(mkfifo("fifo.png", 0600), 0);
    fs::create_directory("directory.png");
    fs::create_symlink("/dev/zero", "zero.png");
    fs::create_symlink("loop.png", "loop.png");
    writeFile("huge.png", "\x89PNG\r\n\x1a\n");
    fs::resize_file("huge.png", maxPictureBytes + 1); // sparse: no disk taken
    struct row {
        int line;
        std::string path;
        fileStatus expected;
    } rows[] = {
        {__LINE__, "fifo.png", fileStatus::notRegular},
        {__LINE__, "directory.png", fileStatus::notRegular},
        {__LINE__, "zero.png", fileStatus::notRegular},
        {__LINE__, "/dev/urandom", fileStatus::notRegular},
        {__LINE__, "huge.png", fileStatus::tooLarge},
        {__LINE__, "missing.png", fileStatus::missing},
        {__LINE__, "loop.png", fileStatus::unopenable},
        {__LINE__, std::string(5000, 'a') + ".png", fileStatus::unopenable},
        {__LINE__, std::string("fifo.png\0.jpg", 13), fileStatus::unopenable},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        sf::Image picture;
        EXPECT_EQ(loadPicture(r.path, picture), r.expected);
        EXPECT_EQ(picture.getSize(), sf::Vector2u(0, 0));
    }
}

TEST_F(PictureLoad, RegularFilesAreReadWholeUpToTheirBound) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_directory("directory");
    fs::create_symlink("/dev/zero", "zero");
    writeFile("ten", "0123456789");
    writeFile("empty", "");
    writeFile("sparse", "");
    fs::resize_file("sparse", std::uintmax_t(8) << 30);
    struct row {
        int line;
        std::string path;
        std::size_t bound;
        fileStatus expected;
        std::string bytes;
    } rows[] = {
        {__LINE__, "ten", 10, fileStatus::read, "0123456789"},
        {__LINE__, "ten", 9, fileStatus::tooLarge, ""},
        {__LINE__, "empty", 0, fileStatus::read, ""},
        {__LINE__, "sparse", std::size_t(256) << 20, fileStatus::tooLarge, ""},
        {__LINE__, "fifo", 100, fileStatus::notRegular, ""},
        {__LINE__, "directory", 100, fileStatus::notRegular, ""},
        {__LINE__, "zero", 100, fileStatus::notRegular, ""},
        {__LINE__, "missing", 100, fileStatus::missing, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        std::string bytes = "left over";
        EXPECT_EQ(readRegularFile(r.path, r.bound, bytes), r.expected);
        EXPECT_EQ(bytes, r.bytes);
    }
}

} // namespace
