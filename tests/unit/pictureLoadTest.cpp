// Reading files and pictures that levels name: only regular files, only the formats the game
// knows, bounded.
#include "pictureFile.hpp"

#include "sauvegardeScratch.hpp"

#include <SFML/Graphics.hpp>
#include <cstdint>
#include <filesystem>
#include <gif_lib.h>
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
    // `n` counts the terminating NUL the compiler adds, so it is left off: bytes("\0\x25") has n =
    // 3 and gives two bytes. Building the string from the pointer alone would stop at the first
    // NUL.
    return std::string(text, n - 1);
}

// PNG stores its numbers with the highest byte first: 258 becomes 00 00 01 02. The casts to char
// keep the low eight bits of each shifted value.
std::string bigEndian(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

// A PNG chunk is a length, a type, the data and a checksum. The length counts the data alone,
// while the checksum covers type and data, which is why `body` is joined before the CRC is taken.
// With empty data, as for IEND, the chunk is 12 bytes long.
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
    // Both go into the header as given. Without interlacing the scanlines come from `rows` alone,
    // so `height` can claim more than there is; with interlacing `rows` must hold at least
    // `height` rows, because they are indexed by y.
    std::uint32_t width, height;
    int depth, colourType;
    std::vector<std::string> rows;
    std::string palette = {};
    std::string transparency = {};
    bool interlaced = false;
    // Read only for an interlaced picture, which must set it: left at 0, each pixel would be cut
    // out as an empty string and no scanline would be written.
    int pixelBytes = 0;

    std::string bytes() const {
        // IHDR holds 13 bytes: width and height at four each, then depth, colour type, compression
        // method, filter method and the interlace flag.
        std::string header = bigEndian(width) + bigEndian(height);
        header += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0,
                   static_cast<char>(interlaced ? 1 : 0)};
        // The uncompressed stream that IDAT packs. Each scanline starts with a filter byte, here 0
        // for no filter, so the row's bytes stand for themselves.
        std::string raw;
        if (!interlaced) {
            for (const std::string& row : rows)
                raw += '\0' + row;
        } else {
            // Adam7: seven passes over the picture, each a smaller picture of its own.
            const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
            // `x0` and `y0` are where a pass starts, `dx` and `dy` its steps. In a picture of 13
            // by 11 the first pass takes x 0 and 8 on rows 0 and 8, a picture of 2 by 2; the
            // second starts at x 4 and takes x 4 and 12.
            const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
            for (int pass = 0; pass < 7; ++pass) {
                for (std::uint32_t y = y0[pass]; y < height; y += dy[pass]) {
                    std::string line;
                    for (std::uint32_t x = x0[pass]; x < width; x += dx[pass])
                        line += rows[y].substr(x * pixelBytes, pixelBytes);
                    // A pass without columns has no scanlines, hence no filter bytes either. A
                    // picture four pixels wide has nothing in the second pass, which starts at x
                    // 4; stray zeros there would shift the passes after it.
                    if (!line.empty())
                        raw += '\0' + line;
                }
            }
        }
        // compressBound gives the most room the packed data can need. compress then overwrites
        // `size` with the length it really used, and the string is cut to that, so no unused zeros
        // end up in IDAT.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(&packed[0]), &size,
                 reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
        packed.resize(size);
        std::string file = "\x89PNG\r\n\x1a\n" + chunk("IHDR", header);
        // The order is fixed by the format: PLTE comes before tRNS, and both before IDAT. An empty
        // string leaves its chunk out altogether.
        if (!palette.empty())
            file += chunk("PLTE", palette);
        if (!transparency.empty())
            file += chunk("tRNS", transparency);
        return file + chunk("IDAT", packed) + chunk("IEND", "");
    }
};

// Rows of `width` pixels of `pixelBytes` bytes, each byte made from its place.
std::vector<std::string> pattern(unsigned width, unsigned height, int pixelBytes) {
    // The byte at place i of row y is (37y + 11i) mod 256, so row 1, byte 2 is 59. Neighbouring
    // bytes and rows differ, which makes swapped channels or misplaced rows show up in a
    // comparison.
    std::vector<std::string> rows(height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned i = 0; i < width * pixelBytes; ++i)
            rows[y] += static_cast<char>((y * 37 + i * 11) % 256);
    return rows;
}

// Lowest byte first, as BMP and TGA store numbers, and only `bytes` of them: 4097 in two bytes is
// 01 10, and higher bits are dropped. A negative height passed in as unsigned keeps its two's
// complement form: -2 in four bytes is fe ff ff ff.
std::string littleEndian(std::uint32_t n, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(n >> (8 * i));
    return out;
}

// A BMP written by hand: `header` is the size of its second header (12 or 40 here), `height`
// negative for rows from the top, `bits` 8 (with `palette`, four bytes a colour) or 24; `rows`
// are the pixels' bytes, bottom row first unless the height is negative, without padding.
std::string bmpBytes(int header, std::int32_t width, std::int32_t height, int bits,
                     const std::vector<std::string>& rows, const std::string& palette = "") {
    // BMP rows fill up to a multiple of four bytes. Nine bytes get (4 - 1) % 4 = 3 zeros; eight
    // get (4 - 0) % 4 = 0, where the outer remainder prevents four needless ones.
    std::string pixels;
    for (const std::string& row : rows)
        pixels += row + std::string((4 - row.size() % 4) % 4, '\0');
    // Where the pixels begin: after the 14-byte file header, the second header and the palette.
    // With a 40-byte header and two palette colours that is 14 + 40 + 8 = 62.
    const std::uint32_t offset = 14 + static_cast<std::uint32_t>(header + palette.size());
    std::string file = "BM" + littleEndian(offset + static_cast<std::uint32_t>(pixels.size()), 4) +
                       littleEndian(0, 4) + littleEndian(offset, 4) + littleEndian(header, 4);
    // The 12-byte header has two-byte sides, so 65535 is the largest it can state and a negative
    // height has no meaning in it. The other header sizes take four-byte sides.
    if (header == 12) {
        file += littleEndian(static_cast<std::uint32_t>(width), 2) +
                littleEndian(static_cast<std::uint32_t>(height), 2);
    } else {
        file += littleEndian(static_cast<std::uint32_t>(width), 4) +
                littleEndian(static_cast<std::uint32_t>(height), 4);
    }
    // One colour plane, then the bits per pixel. The 12-byte header is complete here: 4 + 2 + 2 +
    // 2 + 2.
    file += littleEndian(1, 2) + littleEndian(static_cast<std::uint32_t>(bits), 2);
    // So far the larger header has 4 + 4 + 4 + 2 + 2 = 16 bytes, and 24 more make 40. A header
    // size of 64 gets no such filling: the file merely states that size.
    if (header == 40)
        file += std::string(24, '\0'); // no compression, sizes and colour counts left to the reader
    return file + palette + pixels;
}

// A TGA written by hand: picture kind 1 (with a palette of `paletteBits` colours), 2 (colours)
// or 3 (grey), `bits` a pixel; `pixels` as the file holds them, bottom row first.
std::string tgaBytes(int kind, int width, int height, int bits, const std::string& pixels,
                     const std::string& palette = "", int paletteBits = 0) {
    // The palette's length in colours: 6 bytes at 24 bits are 6 / 3 = 2. Zero `paletteBits` means
    // no palette and also keeps the division from having a zero divisor.
    const int colours = paletteBits > 0 ? static_cast<int>(palette.size()) / (paletteBits / 8) : 0;
    // The 18-byte TGA header starts here with an empty identification field, the palette flag, set
    // for kind 1 only, and the picture kind.
    std::string file = {0, static_cast<char>(kind == 1 ? 1 : 0), static_cast<char>(kind)};
    file += littleEndian(0, 2) + littleEndian(static_cast<std::uint32_t>(colours), 2);
    file += static_cast<char>(paletteBits);
    // The first four bytes are the picture's origin, x and y at 0.
    file += littleEndian(0, 4) + littleEndian(static_cast<std::uint32_t>(width), 2) +
            littleEndian(static_cast<std::uint32_t>(height), 2);
    // The closing 0 is the descriptor byte; with its direction bits clear the rows run from the
    // bottom up and from left to right.
    file += {static_cast<char>(bits), 0};
    return file + palette + pixels;
}

// One frame of a GIF: its place on the screen, its palette indices row by row, and its
// transparent index (-1: none).
struct gifFrame {
    // Where the frame lies on the screen, in pixels. `pixels` must hold width * height indices,
    // since gifBytes cuts its rows out of it by position.
    int left, top, width, height;
    std::vector<GifPixelType> pixels;
    bool interlaced = false;
    int transparent = -1;
};

// giflib's output callback. `UserData` is the string that gifBytes gave to EGifOpen, and the
// encoder's pieces are appended to it in order. Returning the full size tells giflib that the
// write succeeded.
int gifWrite(GifFileType* gif, const GifByteType* bytes, int size) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    return size;
}

// A GIF written by giflib: a screen with a palette of four colours and its background index,
// then the frames.
std::string gifBytes(int width, int height, int background, const std::vector<gifFrame>& frames) {
    // Must outlive the encoder: giflib holds its address and still writes to it when the file is
    // closed.
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    // The checks here are EXPECT because the fatal ASSERT macros need a function that returns
    // void, and this one returns the file's bytes.
    EXPECT_NE(gif, nullptr);
    // Indices 0 to 3 are dark, red, green and blue, the colours GifShowsItsFirstFrame expects;
    // change both together. GifMakeMapObject takes only a power of two as the count.
    GifColorType colours[4] = {{10, 20, 30}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    ColorMapObject* palette = GifMakeMapObject(4, colours);
    // Asks for GIF89a, the version that has graphics control extensions. It has to come before the
    // screen descriptor, as the version is written along with it.
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, background, palette), GIF_OK);
    for (const gifFrame& f : frames) {
        // A control extension applies to the image that follows it, so it goes out before the
        // frame's descriptor. The block asks for no disposal, no user input and no delay, just the
        // transparent index.
        if (f.transparent >= 0) {
            GraphicsControlBlock control = {0, false, 0, f.transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        }
        // The null colour map means the frame has no palette of its own and uses the screen's.
        EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr),
                  GIF_OK);
        // An interlaced frame's rows go out in its four passes.
        std::vector<int> order;
        // For eleven rows the passes give 0 8, then 4, then 2 6 10, then 1 3 5 7 9. A frame that
        // is not interlaced makes one pass from row 0 in steps of 1.
        const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass)
            for (int y = f.interlaced ? first[pass] : 0; y < f.height;
                 y += f.interlaced ? step[pass] : 1)
                order.push_back(y);
        for (int y : order) {
            // A copy, because EGifPutLine takes a pointer to pixels it may change and the frame is
            // const. `y` is the row's place in the picture, not its turn in the file.
            std::vector<GifPixelType> row(f.pixels.begin() + y * f.width,
                                          f.pixels.begin() + (y + 1) * f.width);
            EXPECT_EQ(EGifPutLine(gif, row.data(), f.width), GIF_OK);
        }
    }
    // Closing writes the GIF's trailer through gifWrite and frees the encoder, so `out` is
    // complete only after this.
    EGifCloseFile(gif, &error);
    // The encoder made its own copy of the palette for the screen, so this one is still ours to
    // free.
    GifFreeMapObject(palette);
    return out;
}

// Indices 0 to 3 by place.
std::vector<GifPixelType> indices(int width, int height) {
    // The index is (x + 2y) mod 4: four columns give 0 1 2 3 on row 0 and 2 3 0 1 on row 1, so
    // rows next to each other differ.
    std::vector<GifPixelType> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(static_cast<GifPixelType>((x + 2 * y) % 4));
    return out;
}

// SFML chooses the encoder by the file's extension. A second call with the same extension
// overwrites the file, which does no harm as its bytes have been read back by then.
std::string savedAs(const sf::Image& image, const std::string& extension) {
    const std::string file = "saved." + extension;
    EXPECT_TRUE(image.saveToFile(file));
    return fileBytes(file);
}

// Red grows with x and green with y, while blue stays at 128 and alpha at its default of 255. The
// division is by the full width, so 255 itself is not reached: in 40 columns the last has 39 * 255
// / 40 = 248.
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

// The raw RGBA bytes, four a pixel, so that whole pictures compare in one step. An empty picture
// has no pixels to point at and gives an empty string, which makes two failed loads compare equal.
std::string pixelsOf(const sf::Image& image) {
    const sf::Vector2u size = image.getSize();
    if (size.x == 0 || size.y == 0)
        return "";
    return std::string(reinterpret_cast<const char*>(image.getPixelsPtr()), size.x * size.y * 4);
}

// Both ways in: from a file of these bytes and from memory.
void expectBothWays(const std::string& bytes, fileStatus expected, sf::Vector2u size = {0, 0}) {
    // The name ends in .png whatever the bytes are, so a BMP, a GIF or a text must be told apart
    // by content.
    writeFile("picture.png", bytes);
    sf::Image fromFile, fromMemory;
    fromFile.create(2, 2, sf::Color::Red); // whatever was there before goes
    EXPECT_EQ(loadPicture("picture.png", fromFile), expected);
    EXPECT_EQ(decodePicture(bytes.data(), bytes.size(), fromMemory), expected);
    // When a failure is expected `size` stays at its default of 0 by 0, so the red picture from
    // above must have been emptied, not left in place.
    EXPECT_EQ(fromFile.getSize(), size);
    EXPECT_EQ(pixelsOf(fromFile), pixelsOf(fromMemory));
}

class PictureLoad : public ::testing::Test {
protected:
    // Declared before `inside`, which is built from its path: members are constructed in this
    // order and destroyed in the reverse one.
    scratchDir dir;
    workingDirectory inside{dir.path};
};

TEST_F(PictureLoad, EveryKindOfPngGivesTheSamePixelsAsBefore) {
    struct row {
        // The line the row stands on. SCOPED_TRACE adds it to a failure message, which otherwise
        // would point into the shared loop or helper.
        int line;
        // For depths below 8 bits the rows are counted in bytes, not pixels: nine pixels of 1 bit
        // need 2 bytes a row, five of 4 bits need 3, and those are the widths given to pattern.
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
        // SFML's own decoder supplies the expected pixels. Its load is asserted first, as a file
        // it refused would leave nothing to compare with.
        sf::Image before;
        ASSERT_TRUE(before.loadFromMemory(bytes.data(), bytes.size()));
        expectBothWays(bytes, fileStatus::read, before.getSize());
        // Decoded once more because expectBothWays compares its two pictures with each other and
        // hands neither back.
        sf::Image now;
        ASSERT_EQ(decodePicture(bytes.data(), bytes.size(), now), fileStatus::read);
        EXPECT_EQ(pixelsOf(now), pixelsOf(before));
    }
}

// The pictures the game ships, as the decoder SFML bundles gave them.
TEST_F(PictureLoad, ShippedPicturesKeepTheirPixels) {
    // Counted so that the test cannot pass by finding nothing: with no pictures in the folder the
    // loop would check nothing at all.
    int pictures = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(std::string(QUARN_SOURCE_DIR) + "/data")) {
        // The comparison is exact, so a file ending in .PNG would be passed over.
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
    // JPEG loses detail, so a channel may be off by up to 16. Rows 0, 5 to 20 and columns 0, 7 to
    // 35 are sampled, 30 points in all. Alpha must be exactly 255, as the format stores none.
    for (unsigned y = 0; y < 24; y += 5)
        for (unsigned x = 0; x < 40; x += 7) {
            const sf::Color a = original.getPixel(x, y), b = loaded.getPixel(x, y);
            EXPECT_NEAR(a.r, b.r, 16) << x << "," << y;
            EXPECT_NEAR(a.g, b.g, 16) << x << "," << y;
            EXPECT_NEAR(a.b, b.b, 16) << x << "," << y;
            EXPECT_EQ(b.a, 255);
        }
}

// BMP and TGA pictures as the decoder SFML bundles gave them, before the game read them itself.
TEST_F(PictureLoad, BmpAndTgaGiveTheSamePixelsAsBefore) {
    // Two colours of four bytes, in BMP's order of blue, green, red and an unused byte. The length
    // of 8 is needed: without it the string would end at the first NUL, after three bytes.
    const std::string palette = std::string("\x10\x20\x30\0\xf0\xe0\xd0\0", 8);
    struct row {
        int line;
        std::string bytes;
    } rows[] = {
        {__LINE__, savedAs(gradient(7, 5), "bmp")},
        {__LINE__, bmpBytes(40, 3, 2, 24, {"abcdefghi", "jklmnopqr"})},
        {__LINE__, bmpBytes(40, 3, -2, 24, {"abcdefghi", "jklmnopqr"})}, // rows from the top
        {__LINE__, bmpBytes(12, 3, 2, 24, {"abcdefghi", "jklmnopqr"})},  // the oldest header
        {__LINE__,
         bmpBytes(40, 4, 2, 8, {std::string("\0\1\1\0", 4), std::string("\1\1\0\0", 4)}, palette)},
        {__LINE__, savedAs(gradient(7, 5), "tga")}, // run-length encoded
        {__LINE__, tgaBytes(2, 3, 2, 24, "abcdefghijklmnopqr")},
        {__LINE__, tgaBytes(2, 2, 2, 32, "abcdefghijklmnop")},
        {__LINE__, tgaBytes(3, 3, 2, 8, "abcdef")},
        {__LINE__,
         tgaBytes(1, 3, 2, 8, std::string("\0\1\1\0\0\1", 6), "\x10\x20\x30\xf0\xe0\xd0", 24)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // The reference again comes from SFML, so the hand-written files must also be ones it
        // accepts. Comparing whole pictures catches a wrong row order: the same rows with heights
        // 2 and -2 must come out upside down to each other.
        sf::Image before;
        ASSERT_TRUE(before.loadFromMemory(r.bytes.data(), r.bytes.size()));
        expectBothWays(r.bytes, fileStatus::read, before.getSize());
        sf::Image now;
        ASSERT_EQ(decodePicture(r.bytes.data(), r.bytes.size(), now), fileStatus::read);
        EXPECT_EQ(pixelsOf(now), pixelsOf(before));
    }
}

// A GIF shows its first frame over its screen: the screen's background colour around the frame
// (none when it is palette entry 0), nothing where the frame is transparent.
TEST_F(PictureLoad, GifShowsItsFirstFrame) {
    const sf::Color none = sf::Color::Transparent, dark(10, 20, 30), red(200, 0, 0),
                    green(0, 200, 0), blue(0, 0, 200);
    struct row {
        int line;
        std::string bytes;
        // The expected picture, top row first, so a pixel is pixels[y][x] and the screen's size
        // follows from the table. A frame of 2 by 1 at (1, 1) on a screen of 3 by 2 leaves four
        // pixels uncovered: clear with background 0, while background 3 would make them blue. In
        // the last row the second frame is all red and must not show.
        std::vector<std::vector<sf::Color>> pixels;
    } rows[] = {
        {__LINE__,
         gifBytes(4, 2, 0, {{0, 0, 4, 2, indices(4, 2)}}),
         {{dark, red, green, blue}, {green, blue, dark, red}}},
        {__LINE__,
         gifBytes(3, 2, 0, {{1, 1, 2, 1, indices(2, 1)}}),
         {{none, none, none}, {none, dark, red}}},
        {__LINE__,
         gifBytes(3, 2, 3, {{1, 0, 1, 2, indices(1, 2)}}),
         {{blue, dark, blue}, {blue, green, blue}}},
        {__LINE__,
         gifBytes(4, 1, 0, {{0, 0, 4, 1, indices(4, 1), false, 2}}),
         {{dark, red, none, blue}}},
        {__LINE__,
         gifBytes(2, 2, 0,
                  {{0, 0, 2, 2, indices(2, 2)}, {0, 0, 2, 2, std::vector<GifPixelType>(4, 1)}}),
         {{dark, red}, {green, blue}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        sf::Image picture;
        ASSERT_EQ(decodePicture(r.bytes.data(), r.bytes.size(), picture), fileStatus::read);
        ASSERT_EQ(picture.getSize(), sf::Vector2u(static_cast<unsigned>(r.pixels[0].size()),
                                                  static_cast<unsigned>(r.pixels.size())));
        for (unsigned y = 0; y < r.pixels.size(); ++y)
            for (unsigned x = 0; x < r.pixels[y].size(); ++x)
                EXPECT_EQ(picture.getPixel(x, y), r.pixels[y][x]) << x << "," << y;
    }
    // Interlaced, the frame's rows come in four passes and land in their places.
    const std::string plain = gifBytes(3, 11, 0, {{0, 0, 3, 11, indices(3, 11)}});
    // Eleven rows put at least one row into each of the four passes. The indices are the same as
    // in `plain`, and only the order in the file differs, so both must decode to equal pixels.
    const std::string interlaced = gifBytes(3, 11, 0, {{0, 0, 3, 11, indices(3, 11), true}});
    sf::Image a, b;
    ASSERT_EQ(decodePicture(plain.data(), plain.size(), a), fileStatus::read);
    ASSERT_EQ(decodePicture(interlaced.data(), interlaced.size(), b), fileStatus::read);
    EXPECT_EQ(pixelsOf(a), pixelsOf(b));
    expectBothWays(interlaced, fileStatus::read, {3, 11});
}

// The largest side is the caller's: the browser takes smaller pictures than the board.
TEST_F(PictureLoad, TheCallerSetsTheLargestSide) {
    const unsigned side = static_cast<unsigned>(maxBrowserPictureSide);
    struct row {
        int line;
        std::string bytes;
        // The bound is inclusive: `side` loads, `side + 1` does not. The same PNG of `side + 1`
        // loads under maxBoardSide, so this table relies on the browser's bound being below the
        // board's. For the GIF it is the screen that is too wide; its frame is 1 by 1.
        long long maxSide;
        fileStatus expected;
    } rows[] = {
        {__LINE__, pngPicture{side, 1, 8, 0, {std::string(side, 'a')}}.bytes(), side,
         fileStatus::read},
        {__LINE__, pngPicture{side + 1, 1, 8, 0, {std::string(side + 1, 'a')}}.bytes(), side,
         fileStatus::tooManyPixels},
        {__LINE__, pngPicture{side + 1, 1, 8, 0, {std::string(side + 1, 'a')}}.bytes(),
         maxBoardSide, fileStatus::read},
        {__LINE__, savedAs(gradient(1, side + 1), "jpg"), side, fileStatus::tooManyPixels},
        {__LINE__, bmpBytes(40, 1, side + 1, 24, std::vector<std::string>(side + 1, "abc")), side,
         fileStatus::tooManyPixels},
        {__LINE__, tgaBytes(2, side + 1, 1, 24, std::string((side + 1) * 3, 'a')), side,
         fileStatus::tooManyPixels},
        {__LINE__, gifBytes(side + 1, 1, 0, {{0, 0, 1, 1, indices(1, 1)}}), side,
         fileStatus::tooManyPixels},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        writeFile("picture", r.bytes);
        sf::Image fromFile, fromMemory;
        EXPECT_EQ(loadPicture("picture", fromFile, r.maxSide), r.expected);
        EXPECT_EQ(decodePicture(r.bytes.data(), r.bytes.size(), fromMemory, r.maxSide), r.expected);
        // A refused picture must stay empty, so a width above 0 goes with `read` and nothing else.
        EXPECT_EQ(fromFile.getSize().x > 0, r.expected == fileStatus::read);
    }
}

// The size is read from the header, whatever follows it: the catalogue bounds covers by it. The
// files are cut where their pixels begin: PNG's first IDAT chunk, JPEG's first scan, the GIF's
// first frame after its palette.
TEST_F(PictureLoad, SizeIsReadFromTheHeaderAlone) {
    // Cutting it at 25 keeps 6 bytes of signature and version, 7 of screen descriptor and 4 * 3 of
    // palette.
    const std::string gif = gifBytes(30, 20, 0, {{0, 0, 30, 20, indices(30, 20)}});
    const std::string jpeg = savedAs(gradient(30, 20), "jpg");
    // The marker ff da starts the scan. Its two bytes and a 12-byte scan header for three channels
    // make 14, so the cut falls just where the compressed data begins.
    const std::size_t scan = jpeg.find("\xff\xda") + 14;
    struct row {
        int line;
        // The PNGs are cut at 41: 8 bytes of signature, 25 of the IHDR chunk (4 + 4 + 13 + 4) and
        // 8 for the length and type of IDAT.
        std::string bytes;
        fileStatus expected;
        sf::Vector2u size = {0, 0};
    } rows[] = {
        {__LINE__,
         pngPicture{30, 20, 8, 2, pattern(30, 20, 3)}.bytes().substr(0, 41),
         fileStatus::read,
         {30, 20}},
        {__LINE__, jpeg.substr(0, scan), fileStatus::read, {30, 20}},
        {__LINE__, gif.substr(0, 25), fileStatus::read, {30, 20}},
        {__LINE__, bmpBytes(40, 30, -20, 24, {}), fileStatus::read, {30, 20}},
        {__LINE__, tgaBytes(2, 30, 20, 24, ""), fileStatus::read, {30, 20}},
        {__LINE__, pngPicture{9000, 20, 8, 2, {}}.bytes().substr(0, 41), fileStatus::tooManyPixels},
        {__LINE__, "not a picture", fileStatus::notPicture},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        writeFile("picture", r.bytes);
        // Starts at a size no row expects, so a failure has to reset it to 0 by 0 and cannot pass
        // by leaving it alone.
        sf::Vector2u size(1, 1);
        EXPECT_EQ(readPictureSize("picture", size), r.expected);
        EXPECT_EQ(size, r.size);
    }
    sf::Vector2u size(1, 1);
    EXPECT_EQ(readPictureSize("missing", size), fileStatus::missing);
    EXPECT_EQ(size, sf::Vector2u(0, 0));
}

TEST_F(PictureLoad, OnlyKnownFormatsOfTheBoardsSizeLoad) {
    // Whole here and cut short in the table. Its first 8 bytes are the signature alone, and that
    // already makes it a damaged PNG and not an unknown format.
    const std::string png = pngPicture{4, 4, 8, 2, pattern(4, 4, 3)}.bytes();
    const std::string jpeg = savedAs(gradient(16, 16), "jpg");
    const unsigned side = static_cast<unsigned>(maxBoardSide);
    struct row {
        int line;
        std::string bytes;
        // The claimed size is judged before the pixels: 23000 by 23000 is refused for its size,
        // while 4000 by 4000 is within bounds and fails only because its data runs out. Negative
        // widths and INT32_MIN, whose magnitude does not fit in 32 signed bits, count as too
        // large; a width of 0 counts as damaged.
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
        {__LINE__,
         bmpBytes(40, side, 1, 24, {std::string(side * 3, 'a')}),
         fileStatus::read,
         {side, 1}},
        {__LINE__,
         bmpBytes(40, 1, -static_cast<std::int32_t>(side), 24,
                  std::vector<std::string>(side, "abc")),
         fileStatus::read,
         {1, side}},
        {__LINE__, bmpBytes(40, side + 1, 1, 24, {std::string((side + 1) * 3, 'a')}),
         fileStatus::tooManyPixels},
        {__LINE__,
         tgaBytes(2, 1, side, 24, std::string(side * 3, 'a')),
         fileStatus::read,
         {1, side}},
        {__LINE__, tgaBytes(2, side + 1, 1, 24, std::string((side + 1) * 3, 'a')),
         fileStatus::tooManyPixels},
        {__LINE__,
         gifBytes(side, 1, 0, {{0, 0, side, 1, indices(side, 1)}}),
         fileStatus::read,
         {side, 1}},
        {__LINE__, gifBytes(1, side + 1, 0, {{0, 0, 1, 1, indices(1, 1)}}),
         fileStatus::tooManyPixels},
        // Headers that claim far more than the file holds.
        {__LINE__, pngPicture{23000, 23000, 8, 2, {std::string(3, 'a')}}.bytes(),
         fileStatus::tooManyPixels},
        {__LINE__, pngPicture{1, 100000, 8, 2, {std::string(3, 'a')}}.bytes(),
         fileStatus::tooManyPixels},
        {__LINE__, pngPicture{4000, 4000, 8, 2, {std::string(3, 'a')}}.bytes(),
         fileStatus::damaged},
        {__LINE__, bmpBytes(40, 33554432, 12, 32, {}), fileStatus::tooManyPixels},
        {__LINE__, bmpBytes(40, 1, INT32_MIN, 24, {}), fileStatus::tooManyPixels},
        {__LINE__, bmpBytes(40, -1, 1, 24, {}), fileStatus::tooManyPixels},
        {__LINE__, bmpBytes(12, 65535, 65535, 24, {}), fileStatus::tooManyPixels},
        {__LINE__, tgaBytes(2, 65535, 65535, 32, ""), fileStatus::tooManyPixels},
        {__LINE__, bytes("GIF89a\xff\xff\xff\xff\0\0\0"), fileStatus::tooManyPixels},
        {__LINE__, bmpBytes(40, 0, 4, 24, {}), fileStatus::damaged},
        // GIFs whose first frame is missing, cut short, outside the screen or without colours.
        {__LINE__, gifBytes(4, 4, 0, {}), fileStatus::damaged},
        {__LINE__, gifBytes(40, 40, 0, {{0, 0, 40, 40, indices(40, 40)}}).substr(0, 60),
         fileStatus::damaged},
        {__LINE__, gifBytes(4, 4, 0, {{2, 0, 3, 1, indices(3, 1)}}), fileStatus::damaged},
        {__LINE__, bytes("GIF89a\1\0\1\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;"), fileStatus::damaged},
        {__LINE__, png.substr(0, png.size() / 2), fileStatus::damaged},
        {__LINE__, png.substr(0, 8), fileStatus::damaged},
        {__LINE__, jpeg.substr(0, jpeg.size() / 2), fileStatus::damaged},
        {__LINE__, jpeg.substr(0, 3), fileStatus::damaged},
        {__LINE__, fileBytes(std::string(QUARN_SOURCE_DIR) + "/tests/fixtures/jpeg-assert.jpg"),
         fileStatus::damaged},
        {__LINE__, savedAs(gradient(4, 4), "bmp"), fileStatus::read, {4, 4}},
        {__LINE__, savedAs(gradient(4, 4), "tga"), fileStatus::read, {4, 4}},
        // A BMP header of a kind stb_image does not read, and a TGA picture kind that is none.
        {__LINE__, bmpBytes(64, 4, 4, 24, {}), fileStatus::notPicture},
        {__LINE__, tgaBytes(4, 4, 4, 24, std::string(48, 'a')), fileStatus::notPicture},
        // Every other format the decoders SFML bundles read, whatever the file's name.
        {__LINE__, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 16\n\x02\x02\x00\x10",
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
    // A FIFO without a writer blocks a plain open for reading, so a loader that opened it that way
    // would hang this test and not just fail it.
    ASSERT_EQ(mkfifo("fifo.png", 0600), 0);
    fs::create_directory("directory.png");
    // The link's target is what counts: the device never reaches an end, so reading until one
    // would not finish.
    fs::create_symlink("/dev/zero", "zero.png");
    // A link to itself exists but cannot be resolved, which is why the table expects `unopenable`
    // and not `missing`.
    fs::create_symlink("loop.png", "loop.png");
    // The PNG signature makes the start plausible, so the refusal has to come from the size, one
    // byte over the bound.
    writeFile("huge.png", "\x89PNG\r\n\x1a\n");
    fs::resize_file("huge.png", maxPictureBytes + 1); // sparse: no disk taken
    struct row {
        int line;
        // A std::string, so it can carry a NUL: the length 13 covers "fifo.png", the NUL and
        // ".jpg". Cut at the NUL, the name would be the FIFO's and the answer `notRegular`. The
        // name of 5000 letters is longer than the file system allows.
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
    // resize_file needs an existing file, so an empty one is made first.
    writeFile("sparse", "");
    // 8 GiB in length, against a bound of 256 MiB in the table. The shift is done in uintmax_t
    // because the result does not fit in a 32-bit int.
    fs::resize_file("sparse", std::uintmax_t(8) << 30);
    struct row {
        int line;
        std::string path;
        // The largest size still read, itself included: ten bytes pass with 10 and are `tooLarge`
        // with 9, and an empty file passes with 0.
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
        // Filled beforehand to show that old content is replaced: by the file's bytes when it is
        // read, by nothing when it is refused or empty.
        std::string bytes = "left over";
        EXPECT_EQ(readRegularFile(r.path, r.bound, bytes), r.expected);
        EXPECT_EQ(bytes, r.bytes);
    }
}

} // namespace
