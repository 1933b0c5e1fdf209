// PNG and JPEG pictures decoded by libpng and libjpeg once their signature and header are read,
// with their size judged before anything is allocated.
#include "pictureFile.hpp"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <new>
#include <png.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes for a decoder, from a file or from memory, never more than maxPictureBytes of them.
class pictureInput {
public:
    explicit pictureInput(int fd) : fd(fd) {}
    pictureInput(const void* bytes, std::size_t size)
        : memory(static_cast<const unsigned char*>(bytes)), left(size) {}

    // Up to `size` bytes: fewer only where the input ends or fails, as `problem` then tells.
    std::size_t read(void* into, std::size_t size) {
        unsigned char* out = static_cast<unsigned char*>(into);
        if (fd < 0) {
            const std::size_t n = std::min(size, left);
            if (n > 0)
                std::memcpy(out, memory, n);
            memory += n;
            left -= n;
            return n;
        }
        std::size_t done = 0;
        while (done < size) {
            if (total == maxPictureBytes) {
                problem = fileStatus::tooLarge;
                break;
            }
            const ssize_t n =
                ::read(fd, out + done, std::min(size - done, maxPictureBytes - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                problem = fileStatus::unreadable;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
            total += static_cast<std::size_t>(n);
        }
        return done;
    }

    fileStatus problem = fileStatus::read; // what cut the input short, if anything

private:
    int fd = -1;
    const unsigned char* memory = nullptr;
    std::size_t left = 0;
    std::size_t total = 0;
};

// A decoded picture: RGBA bytes, top row first.
struct rgbaPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<sf::Uint8> pixels;

    // Room for the picture once its header has told its size; may throw std::bad_alloc.
    void allocate(unsigned w, unsigned h) {
        pixels.resize(static_cast<std::size_t>(w) * h * 4);
        width = w;
        height = h;
    }
    sf::Uint8* row(unsigned y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
};

bool tooManyPixels(unsigned long width, unsigned long height) {
    const auto most = static_cast<unsigned long>(maxBoardSide);
    return width > most || height > most;
}

// Both decoders report an error by a long jump back to the function that called setjmp, past
// their own frames and the callbacks below: nothing with a destructor may live in those frames
// after the setjmp, so the picture and the decoders' state belong to the callers.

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
                   rgbaPicture& decoded) {
    if (setjmp(png_jmpbuf(png)))
        return fileStatus::damaged;
    png_set_sig_bytes(png, sizeof pngSignature);
    png_read_info(png, info);
    if (tooManyPixels(png_get_image_width(png, info), png_get_image_height(png, info)))
        return fileStatus::tooManyPixels;
    // Eight bits a channel of red, green, blue and alpha: palettes, grey levels and the
    // transparent colour expanded, the low byte of 16-bit channels dropped, no gamma correction.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(png_get_image_width(png, info)) * 4)
        return fileStatus::damaged;
    decoded.allocate(png_get_image_width(png, info), png_get_image_height(png, info));
    rows.resize(decoded.height);
    for (unsigned y = 0; y < decoded.height; ++y)
        rows[y] = decoded.row(y);
    png_read_image(png, rows.data());
    return fileStatus::read;
}

// The rest of the file after its signature.
fileStatus decodePng(pictureInput& input, rgbaPicture& decoded) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    fileStatus status = fileStatus::outOfMemory;
    std::vector<png_bytep> rows;
    if (info) {
        png_set_read_fn(png, &input, pngRead);
        // The size is judged by readPng, whatever libpng's own limits.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        try {
            status = readPng(png, info, rows, decoded);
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

fileStatus readJpeg(jpegState& state, rgbaPicture& decoded) {
    if (setjmp(state.failed))
        return fileStatus::damaged;
    jpeg_create_decompress(&state.decoder);
    state.decoder.src = &state.source;
    state.decoder.progress = &state.progress;
    jpeg_read_header(&state.decoder, TRUE);
    if (tooManyPixels(state.decoder.image_width, state.decoder.image_height))
        return fileStatus::tooManyPixels;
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

// The whole file; `start` holds its first bytes, already read for the signature.
fileStatus decodeJpeg(pictureInput& input, const unsigned char* start, std::size_t size,
                      rgbaPicture& decoded) {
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
    std::memcpy(state->buffer, start, size);
    state->source.next_input_byte = state->buffer;
    state->source.bytes_in_buffer = size;
    state->progress.progress_monitor = jpegScans;
    state->input = &input;
    fileStatus status;
    try {
        status = readJpeg(*state, decoded);
    } catch (const std::bad_alloc&) {
        status = fileStatus::outOfMemory;
    }
    jpeg_destroy_decompress(&state->decoder);
    return status;
}

fileStatus decode(pictureInput& input, sf::Image& picture) {
    unsigned char start[sizeof pngSignature];
    const std::size_t size = input.read(start, sizeof start);
    rgbaPicture decoded;
    fileStatus status = fileStatus::notPicture;
    if (size == sizeof pngSignature && std::memcmp(start, pngSignature, size) == 0)
        status = decodePng(input, decoded);
    else if (size >= 3 && start[0] == 0xff && start[1] == 0xd8 && start[2] == 0xff)
        status = decodeJpeg(input, start, size, decoded);
    // A decoder stopped by the input's end says less than the input itself.
    if (status != fileStatus::read && input.problem != fileStatus::read)
        return input.problem;
    if (status != fileStatus::read)
        return status;
    try {
        picture.create(decoded.width, decoded.height, decoded.pixels.data());
    } catch (const std::bad_alloc&) {
        picture = sf::Image();
        return fileStatus::outOfMemory;
    }
    return fileStatus::read;
}

} // namespace

fileStatus loadPicture(const std::string& path, sf::Image& picture) {
    picture = sf::Image();
    descriptor file;
    std::uintmax_t size = 0;
    const fileStatus opened = openRegular(path, maxPictureBytes, file, size);
    if (opened != fileStatus::read)
        return opened;
    pictureInput input(file.get());
    return decode(input, picture);
}

fileStatus decodePicture(const void* bytes, std::size_t size, sf::Image& picture) {
    picture = sf::Image();
    if (size > maxPictureBytes)
        return fileStatus::tooLarge;
    pictureInput input(bytes, size);
    return decode(input, picture);
}
