#include "services/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "services/output_file.h"

namespace sk {

namespace {

// libpng reports errors through a callback that must not return; keep the message for the
// exception thrown once control is back outside the setjmp frame.
struct PngErrorSink {
    char message[256] = "out of memory";
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// libpng's own writer reports only "Write Error"; this one gives the system's reason.
void writeData(png_structp png, png_bytep data, png_size_t length) {
    if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, std::strerror(errno));
}

void flushData(png_structp png) {
    if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0)
        png_error(png, std::strerror(errno));
}

std::vector<png_color> pngPalette(const std::array<Rgb, 256>& palette) {
    std::vector<png_color> entries(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        entries[i] = {palette[i].r, palette[i].g, palette[i].b};
    }
    return entries;
}

// Everything libpng does happens here; no C++ object with a destructor lives in this frame, so
// longjmp out of it is safe.
bool encode(png_structp png, png_infop info, std::FILE* file, int width, int height,
            const std::uint8_t* pixels, const png_color* palette, int aspectX, int aspectY,
            const png_byte* alphas, int alphaCount) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, writeData, flushData);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    if (alphaCount > 0) png_set_tRNS(png, info, alphas, alphaCount, nullptr);
    // A pixel taller than it is wide means more pixels per unit across than down.
    png_set_pHYs(png, info, static_cast<png_uint_32>(aspectY), static_cast<png_uint_32>(aspectX),
                 PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * width);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

void writeIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::array<Rgb, 256>& palette, int aspectX, int aspectY,
                     std::optional<std::uint8_t> clear) {
    const int fd = openForWriting(path, true);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(cannotWrite(path, error));
    }
    PngErrorSink sink;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const std::vector<png_color> entries = pngPalette(palette);
    // The alpha table runs up to the transparent colour; the colours after it stay opaque.
    std::vector<png_byte> alphas(clear ? *clear + 1u : 0u, 0xFF);
    if (clear) alphas[*clear] = 0;
    const bool ok = info && encode(png, info, file, width, height, pixels, entries.data(), aspectX,
                                   aspectY, alphas.data(), static_cast<int>(alphas.size()));
    png_destroy_write_struct(&png, &info);
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!ok) throw std::runtime_error("cannot write " + path + ": " + sink.message);
    if (!closed) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace sk
