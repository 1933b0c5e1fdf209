// PNG, JPEG, GIF, BMP and TGA pictures decoded by libpng, libjpeg, giflib and stb_image once
// their signature and header are read, with their size judged before anything is allocated.
#include "pictureFile.hpp"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <memory>
#include <new>
#include <png.h>
#include <stb_image.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes for a decoder, from a file or from memory, never more than maxPictureBytes of them. A
// file is read in large pieces: stb_image and giflib ask for a few hundred bytes at a time.
class pictureInput {
public:
    explicit pictureInput(int fd) : fd(fd) {}
    pictureInput(const void* bytes, std::size_t size)
        : memory(static_cast<const unsigned char*>(bytes)), left(size) {}

    // Up to `size` bytes: fewer only where the input ends or fails, as `problem` then tells.
    std::size_t read(void* into, std::size_t size) {
        unsigned char* out = static_cast<unsigned char*>(into);
        std::size_t done = 0;
        while (done < size && (heldAt < held.size() || refill())) {
            const std::size_t n = std::min(size - done, held.size() - heldAt);
            std::memcpy(out + done, held.data() + heldAt, n);
            heldAt += n;
            done += n;
        }
        if (done < size)
            ended = true;
        return done;
    }
    // Drops up to `size` bytes.
    void skip(std::size_t size) {
        unsigned char scrap[4096];
        while (size > 0 && !ended)
            size -= read(scrap, std::min(size, sizeof scrap));
    }
    // Back to the first byte, for a decoder once the first bytes have told the format: those
    // lie in the first piece read.
    void rewind() {
        if (pieces == 1) {
            heldAt = 0;
            ended = false;
        }
    }
    // True once a read has come back short.
    bool atEnd() const { return ended; }

    fileStatus problem = fileStatus::read; // what cut the input short, if anything

private:
    // The next piece of the input in place of the last; false, keeping the last, at its end.
    bool refill() {
        std::size_t n = 0;
        if (fd < 0) {
            n = std::min(left, piece);
            next.assign(memory, memory + n);
            memory += n;
            left -= n;
        } else {
            next.resize(piece);
            while (total < maxPictureBytes) {
                const ssize_t got =
                    ::read(fd, next.data(), std::min(piece, maxPictureBytes - total));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    problem = fileStatus::unreadable;
                if (got > 0)
                    n = static_cast<std::size_t>(got);
                break;
            }
            if (n == 0 && total == maxPictureBytes)
                problem = fileStatus::tooLarge;
            total += n;
            next.resize(n);
        }
        if (n == 0)
            return false;
        held.swap(next);
        heldAt = 0;
        ++pieces;
        return true;
    }

    static constexpr std::size_t piece = 1 << 16;
    int fd = -1;
    const unsigned char* memory = nullptr;
    std::size_t left = 0;
    std::size_t total = 0; // read from the file so far
    std::vector<unsigned char> held, next;
    std::size_t heldAt = 0;
    int pieces = 0;
    bool ended = false;
};

// What is asked of a decoder: the largest side it may decode, and whether the header's size is
// all that is wanted.
struct pictureRequest {
    long long maxSide;
    bool sizeOnly;
};

struct stbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// A decoded picture: RGBA bytes, top row first, in `pixels` or in the buffer stb_image made.
struct rgbaPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<sf::Uint8> pixels;
    std::unique_ptr<stbi_uc, stbFree> stbPixels;

    // Room for the picture once its header has told its size; may throw std::bad_alloc.
    void allocate(unsigned w, unsigned h) {
        pixels.resize(static_cast<std::size_t>(w) * h * 4);
        width = w;
        height = h;
    }
    sf::Uint8* row(unsigned y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
    const sf::Uint8* data() const { return stbPixels ? stbPixels.get() : pixels.data(); }
};

// The header's size is kept for a caller that wants no more; false when the picture is not to be
// decoded any further.
bool decodeFurther(const pictureRequest& request, unsigned width, unsigned height,
                   rgbaPicture& decoded) {
    decoded.width = width;
    decoded.height = height;
    return !request.sizeOnly;
}

bool tooManyPixels(const pictureRequest& request, unsigned long long width,
                   unsigned long long height) {
    const auto most = static_cast<unsigned long long>(request.maxSide);
    return width > most || height > most;
}

// libpng and libjpeg report an error by a long jump back to the function that called setjmp,
// past their own frames and the callbacks below: nothing with a destructor may live in those
// frames after the setjmp, so the picture and the decoders' state belong to the callers.

const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void pngRead(png_structp png, png_bytep into, png_size_t size) {
    if (static_cast<pictureInput*>(png_get_io_ptr(png))->read(into, size) != size)
        png_error(png, "the file ends early");
}
void pngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarn(png_structp, png_const_charp) {}

fileStatus readPng(png_structp png, png_infop info, std::vector<png_bytep>& rows,
                   const pictureRequest& request, rgbaPicture& decoded) {
    if (setjmp(png_jmpbuf(png)))
        return fileStatus::damaged;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (tooManyPixels(request, width, height))
        return fileStatus::tooManyPixels;
    if (!decodeFurther(request, width, height, decoded))
        return fileStatus::read;
    // Eight bits a channel of red, green, blue and alpha: palettes, grey levels and the
    // transparent colour expanded, the low byte of 16-bit channels dropped, no gamma correction.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        return fileStatus::damaged;
    decoded.allocate(width, height);
    rows.resize(decoded.height);
    for (unsigned y = 0; y < decoded.height; ++y)
        rows[y] = decoded.row(y);
    png_read_image(png, rows.data());
    return fileStatus::read;
}

fileStatus decodePng(pictureInput& input, const pictureRequest& request, rgbaPicture& decoded) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    fileStatus status = fileStatus::outOfMemory;
    std::vector<png_bytep> rows;
    if (info) {
        png_set_read_fn(png, &input, pngRead);
        // The size is judged by readPng, whatever libpng's own limits.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        try {
            status = readPng(png, info, rows, request, decoded);
        } catch (const std::bad_alloc&) {
            status = fileStatus::outOfMemory;
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return status;
}

// A JPEG of many scans costs a pass over the whole picture each; real ones have a dozen.
const int maxJpegScans = 100;

struct jpegState {
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    std::jmp_buf failed;
    pictureInput* input;
    JOCTET buffer[16384];
};

jpegState& stateOf(j_common_ptr decoder) {
    return *static_cast<jpegState*>(decoder->client_data);
}

void jpegFail(j_common_ptr decoder) {
    std::longjmp(stateOf(decoder).failed, 1);
}
// Corrupt data that the library would patch over stops the picture as an error does.
void jpegMessage(j_common_ptr decoder, int level) {
    if (level < 0)
        jpegFail(decoder);
}
void jpegSilent(j_common_ptr) {}
void jpegScans(j_common_ptr decoder) {
    if (reinterpret_cast<j_decompress_ptr>(decoder)->input_scan_number > maxJpegScans)
        jpegFail(decoder);
}

void jpegStart(j_decompress_ptr) {}
boolean jpegFill(j_decompress_ptr decoder) {
    jpegState& state = stateOf(reinterpret_cast<j_common_ptr>(decoder));
    const std::size_t n = state.input->read(state.buffer, sizeof state.buffer);
    if (n == 0)
        jpegFail(reinterpret_cast<j_common_ptr>(decoder)); // the file ends early
    state.source.next_input_byte = state.buffer;
    state.source.bytes_in_buffer = n;
    return TRUE;
}
void jpegSkip(j_decompress_ptr decoder, long count) {
    jpeg_source_mgr& source = *decoder->src;
    while (count > 0 && static_cast<unsigned long>(count) > source.bytes_in_buffer) {
        count -= static_cast<long>(source.bytes_in_buffer);
        jpegFill(decoder);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}
void jpegEnd(j_decompress_ptr) {}

fileStatus readJpeg(jpegState& state, const pictureRequest& request, rgbaPicture& decoded) {
    if (setjmp(state.failed))
        return fileStatus::damaged;
    jpeg_create_decompress(&state.decoder);
    state.decoder.src = &state.source;
    state.decoder.progress = &state.progress;
    jpeg_read_header(&state.decoder, TRUE);
    if (tooManyPixels(request, state.decoder.image_width, state.decoder.image_height))
        return fileStatus::tooManyPixels;
    if (!decodeFurther(request, state.decoder.image_width, state.decoder.image_height, decoded))
        return fileStatus::read;
    state.decoder.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&state.decoder);
    if (state.decoder.output_components != 4)
        return fileStatus::damaged;
    decoded.allocate(state.decoder.output_width, state.decoder.output_height);
    while (state.decoder.output_scanline < state.decoder.output_height) {
        JSAMPROW row = decoded.row(state.decoder.output_scanline);
        jpeg_read_scanlines(&state.decoder, &row, 1);
    }
    return fileStatus::read;
}

fileStatus decodeJpeg(pictureInput& input, const pictureRequest& request, rgbaPicture& decoded) {
    auto state = std::make_unique<jpegState>();
    state->decoder.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = jpegFail;
    state->errors.emit_message = jpegMessage;
    state->errors.output_message = jpegSilent;
    state->decoder.client_data = state.get();
    state->source.init_source = jpegStart;
    state->source.fill_input_buffer = jpegFill;
    state->source.skip_input_data = jpegSkip;
    state->source.resync_to_restart = jpeg_resync_to_restart;
    state->source.term_source = jpegEnd;
    state->source.bytes_in_buffer = 0;
    state->progress.progress_monitor = jpegScans;
    state->input = &input;
    fileStatus status;
    try {
        status = readJpeg(*state, request, decoded);
    } catch (const std::bad_alloc&) {
        status = fileStatus::outOfMemory;
    }
    jpeg_destroy_decompress(&state->decoder);
    return status;
}

// GIF: the first frame over the logical screen, as the decoder SFML bundles showed it. The
// screen's pixels that frame leaves alone show the background colour, or nothing when the
// background is the palette's first colour; the frame's transparent colour shows nothing.

int gifRead(GifFileType* gif, GifByteType* into, int size) {
    return static_cast<int>(static_cast<pictureInput*>(gif->UserData)
                                ->read(into, static_cast<std::size_t>(std::max(size, 0))));
}

struct gifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// Writes the colour of palette entry `index` at `out`: nothing seen where there is no such entry
// or it is the transparent one.
void putGifColour(sf::Uint8* out, const ColorMapObject* palette, int index, int transparent) {
    if (index == transparent || index < 0 || index >= palette->ColorCount) {
        std::memset(out, 0, 4);
        return;
    }
    const GifColorType& c = palette->Colors[index];
    out[0] = c.Red;
    out[1] = c.Green;
    out[2] = c.Blue;
    out[3] = 255;
}

// Reads up to the first frame's pixels; the transparent colour comes from the graphic control
// block before it.
bool gifFirstFrame(GifFileType* gif, int& transparent) {
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return false;
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) != GIF_ERROR;
        if (record != EXTENSION_RECORD_TYPE)
            return false; // the file ends without a frame
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return false;
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && block &&
            DGifExtensionToGCB(block[0], block + 1, &control) != GIF_ERROR)
            transparent = control.TransparentColor;
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return false;
        }
    }
}

fileStatus readGif(GifFileType* gif, const pictureRequest& request, rgbaPicture& decoded) {
    const int width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0)
        return fileStatus::damaged;
    if (tooManyPixels(request, static_cast<unsigned>(width), static_cast<unsigned>(height)))
        return fileStatus::tooManyPixels;
    if (!decodeFurther(request, static_cast<unsigned>(width), static_cast<unsigned>(height),
                       decoded))
        return fileStatus::read;
    int transparent = NO_TRANSPARENT_COLOR;
    if (!gifFirstFrame(gif, transparent))
        return fileStatus::damaged;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* palette = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!palette || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
        frame.Left + frame.Width > width || frame.Top + frame.Height > height)
        return fileStatus::damaged;
    decoded.allocate(static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (gif->SColorMap && gif->SBackGroundColor > 0) {
        for (unsigned y = 0; y < decoded.height; ++y) {
            sf::Uint8* row = decoded.row(y);
            for (unsigned x = 0; x < decoded.width; ++x, row += 4)
                putGifColour(row, gif->SColorMap, gif->SBackGroundColor, NO_TRANSPARENT_COLOR);
        }
    }
    // An interlaced frame gives its rows in four passes: every eighth from 0, every eighth from
    // 4, every fourth from 2, every second from 1.
    const int firstRow[] = {0, 4, 2, 1}, rowStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = frame.Interlace ? firstRow[pass] : 0; y < frame.Height;
             y += frame.Interlace ? rowStep[pass] : 1) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                return fileStatus::damaged;
            sf::Uint8* out = decoded.row(static_cast<unsigned>(frame.Top + y)) +
                             static_cast<std::size_t>(frame.Left) * 4;
            for (GifPixelType index : line) {
                putGifColour(out, palette, index, transparent);
                out += 4;
            }
        }
    }
    return fileStatus::read;
}

fileStatus decodeGif(pictureInput& input, const pictureRequest& request, rgbaPicture& decoded) {
    int error = 0;
    std::unique_ptr<GifFileType, gifCloser> gif(DGifOpen(&input, gifRead, &error));
    if (!gif)
        return error == D_GIF_ERR_NOT_ENOUGH_MEM ? fileStatus::outOfMemory : fileStatus::damaged;
    try {
        return readGif(gif.get(), request, decoded);
    } catch (const std::bad_alloc&) {
        return fileStatus::outOfMemory;
    }
}

// BMP and TGA, by stb_image, which is handed only what passes the test it makes itself: it would
// try every format it knows on anything else. Their sizes are read here, as stb_image reads them,
// so that none too large reaches it.

std::uint32_t littleEndian(const unsigned char* at, int bytes) {
    std::uint32_t n = 0;
    for (int i = bytes - 1; i >= 0; --i)
        n = n << 8 | at[i];
    return n;
}

// The header of a BMP: "BM", then at 14 the size of the second header, of the kinds stb_image
// reads; the width and height (negative for rows from the top) at 18, 16 bits each in the oldest
// kind, 32 bits in the others.
bool bmpSize(const unsigned char* start, std::size_t size, long long& width, long long& height) {
    if (size < 26 || start[0] != 'B' || start[1] != 'M')
        return false;
    const std::uint32_t header = littleEndian(start + 14, 4);
    if (header != 12 && header != 40 && header != 56 && header != 108 && header != 124)
        return false;
    const int bytes = header == 12 ? 2 : 4;
    width = littleEndian(start + 18, bytes);
    height = littleEndian(start + 18 + bytes, bytes);
    if (bytes == 4)
        height = std::llabs(static_cast<std::int32_t>(static_cast<std::uint32_t>(height)));
    return true;
}

// The 18 bytes of a TGA header, which has no signature: a colour map kind of 0 or 1, a picture
// kind that goes with it, sizes of 1 or more at 12 and 14 and bits a pixel at 16.
bool tgaSize(const unsigned char* start, std::size_t size, long long& width, long long& height) {
    if (size < 18 || start[1] > 1)
        return false;
    const unsigned kind = start[2], pixelBits = start[16];
    if (start[1] == 1) {
        const unsigned paletteBits = start[7];
        if ((kind != 1 && kind != 9) ||
            (paletteBits != 8 && paletteBits != 15 && paletteBits != 16 && paletteBits != 24 &&
             paletteBits != 32) ||
            (pixelBits != 8 && pixelBits != 16))
            return false;
    } else if (kind != 2 && kind != 3 && kind != 10 && kind != 11) {
        return false;
    }
    width = littleEndian(start + 12, 2);
    height = littleEndian(start + 14, 2);
    return width >= 1 && height >= 1 &&
           (pixelBits == 8 || pixelBits == 15 || pixelBits == 16 || pixelBits == 24 ||
            pixelBits == 32);
}

int stbRead(void* input, char* into, int size) {
    return static_cast<int>(
        static_cast<pictureInput*>(input)->read(into, static_cast<std::size_t>(std::max(size, 0))));
}
void stbSkip(void* input, int size) {
    static_cast<pictureInput*>(input)->skip(static_cast<std::size_t>(std::max(size, 0)));
}
int stbEnd(void* input) {
    return static_cast<pictureInput*>(input)->atEnd();
}

fileStatus decodeStb(pictureInput& input, long long width, long long height,
                     const pictureRequest& request, rgbaPicture& decoded) {
    if (width == 0 || height == 0)
        return fileStatus::damaged;
    if (tooManyPixels(request, static_cast<unsigned long long>(width),
                      static_cast<unsigned long long>(height)))
        return fileStatus::tooManyPixels;
    if (!decodeFurther(request, static_cast<unsigned>(width), static_cast<unsigned>(height),
                       decoded))
        return fileStatus::read;
    const stbi_io_callbacks callbacks = {stbRead, stbSkip, stbEnd};
    int w = 0, h = 0, channels = 0;
    decoded.stbPixels.reset(stbi_load_from_callbacks(&callbacks, &input, &w, &h, &channels, 4));
    if (!decoded.stbPixels) {
        const char* why = stbi_failure_reason();
        return why && std::strcmp(why, "outofmem") == 0 ? fileStatus::outOfMemory
                                                        : fileStatus::damaged;
    }
    if (w != width || h != height)
        return fileStatus::damaged;
    return fileStatus::read;
}

fileStatus decode(pictureInput& input, const pictureRequest& request, rgbaPicture& decoded) {
    unsigned char start[26];
    const std::size_t size = input.read(start, sizeof start);
    input.rewind();
    long long width = 0, height = 0;
    fileStatus status = fileStatus::notPicture;
    if (size >= sizeof pngSignature && std::memcmp(start, pngSignature, sizeof pngSignature) == 0)
        status = decodePng(input, request, decoded);
    else if (size >= 3 && start[0] == 0xff && start[1] == 0xd8 && start[2] == 0xff)
        status = decodeJpeg(input, request, decoded);
    else if (size >= 6 &&
             (std::memcmp(start, "GIF87a", 6) == 0 || std::memcmp(start, "GIF89a", 6) == 0))
        status = decodeGif(input, request, decoded);
    else if (bmpSize(start, size, width, height) || tgaSize(start, size, width, height))
        status = decodeStb(input, width, height, request, decoded);
    // A decoder stopped by the input's end says less than the input itself.
    if (status != fileStatus::read && input.problem != fileStatus::read)
        return input.problem;
    return status;
}

// Decodes the whole picture into `picture`, or leaves it empty.
fileStatus decodeInto(pictureInput& input, long long maxSide, sf::Image& picture) {
    rgbaPicture decoded;
    const fileStatus status = decode(input, {maxSide, false}, decoded);
    if (status != fileStatus::read)
        return status;
    try {
        picture.create(decoded.width, decoded.height, decoded.data());
    } catch (const std::bad_alloc&) {
        picture = sf::Image();
        return fileStatus::outOfMemory;
    }
    return fileStatus::read;
}

} // namespace

fileStatus loadPicture(const std::string& path, sf::Image& picture, long long maxSide) {
    picture = sf::Image();
    descriptor file;
    std::uintmax_t size = 0;
    const fileStatus opened = openRegular(path, maxPictureBytes, file, size);
    if (opened != fileStatus::read)
        return opened;
    pictureInput input(file.get());
    return decodeInto(input, maxSide, picture);
}

fileStatus decodePicture(const void* bytes, std::size_t size, sf::Image& picture,
                         long long maxSide) {
    picture = sf::Image();
    if (size > maxPictureBytes)
        return fileStatus::tooLarge;
    pictureInput input(bytes, size);
    return decodeInto(input, maxSide, picture);
}

fileStatus readPictureSize(const std::string& path, sf::Vector2u& size, long long maxSide) {
    size = sf::Vector2u();
    descriptor file;
    std::uintmax_t bytes = 0;
    const fileStatus opened = openRegular(path, maxPictureBytes, file, bytes);
    if (opened != fileStatus::read)
        return opened;
    pictureInput input(file.get());
    rgbaPicture header;
    const fileStatus status = decode(input, {maxSide, true}, header);
    if (status == fileStatus::read)
        size = sf::Vector2u(header.width, header.height);
    return status;
}
