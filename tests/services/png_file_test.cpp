/*
 * Writes small indexed PNG files and reads them back with libpng itself, so that the writer is
 * checked against an independent reader. The pixels, the palette and the pixel shape must survive
 * the round trip. The last three tests make writing fail at different points, at opening, at
 * output and within libpng, and check that the message holds both the path and the reason.
 */
#include "services/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/support/temporary_path.h"

namespace sk {
namespace {

// What libpng reads back from a file.
struct DecodedPng {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<png_color> palette;
    png_uint_32 ppuX = 0, ppuY = 0;
    // Not a unit libpng gives: png_get_pHYs leaves it alone when the chunk is absent, so a file
    // without one fails the check for PNG_RESOLUTION_UNKNOWN, which is 0.
    int ppuUnit = -1;
    std::vector<std::uint8_t> pixels;
};

// Needs width and height filled in already. It counts one byte to a pixel, which holds for the
// 8-bit palette images written here; row y then starts at y * width.
void readRows(png_structp png, DecodedPng& d) {
    d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
    for (png_uint_32 y = 0; y < d.height; ++y) png_read_row(png, &d.pixels[y * d.width], nullptr);
}

DecodedPng decode(const std::string& path) {
    // Closes the file however decode ends, by return or by exception.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) throw std::runtime_error("cannot open " + path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    DecodedPng d;
    // libpng reports an error by jumping back here, where setjmp then returns a value other than
    // 0. The read structures are freed before the error goes on as an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("libpng cannot read " + path);
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_get_IHDR(png, info, &d.width, &d.height, &d.bitDepth, &d.colourType, nullptr, nullptr,
                 nullptr);
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    // The entries belong to libpng and go with its structures, so they are copied before those are
    // destroyed. Without a palette chunk the pointer stays null and the count 0, which gives an
    // empty palette.
    d.palette.assign(entries, entries + count);
    png_get_pHYs(png, info, &d.ppuX, &d.ppuY, &d.ppuUnit);
    readRows(png, d);
    png_destroy_read_struct(&png, &info, nullptr);
    return d;
}

// A 5 x 3 image using indices across the whole palette.
const std::vector<std::uint8_t> kPixels = {0,  1,   2,   3,   4,   15,  16, 31,
                                           32, 127, 128, 200, 247, 254, 255};

// The three channels run differently, so swapped channels or shifted entries show. Entry 100, for
// one, is red 100, green 155 and blue 700 - 512 = 188.
std::array<Rgb, 256> testPalette() {
    std::array<Rgb, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 7)};
    }
    return palette;
}

TEST(PngFile, WritesAnIndexedImageWithItsPaletteAndPixels) {
    const std::string path = test::temporaryPath("indexed.png");
    const auto palette = testPalette();
    writeIndexedPng(path, 5, 3, kPixels.data(), palette, 5, 6);
    const DecodedPng d = decode(path);
    EXPECT_EQ(d.width, 5u);
    EXPECT_EQ(d.height, 3u);
    EXPECT_EQ(d.bitDepth, 8);
    EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(d.pixels, kPixels);
    // Stops the test here if the palette is short, since the loop below reads up to entry 255.
    ASSERT_EQ(d.palette.size(), 256u);
    for (int i : {0, 1, 100, 255}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.palette[i].red, palette[i].r);
        EXPECT_EQ(d.palette[i].green, palette[i].g);
        EXPECT_EQ(d.palette[i].blue, palette[i].b);
    }
}

// The densities are the aspect turned round: a pixel 5 wide and 6 high fits 6 times into a length
// across for every 5 times down.
struct AspectCase {
    int aspectX, aspectY;  // width : height of one pixel
    png_uint_32 ppuX, ppuY;
};

class PngAspect : public testing::TestWithParam<AspectCase> {};

// A pixel taller than it is wide packs more pixels into a unit across than down.
TEST_P(PngAspect, PhysicalChunkHoldsThePixelShape) {
    const AspectCase c = GetParam();
    const std::string path = test::temporaryPath("aspect.png");
    writeIndexedPng(path, 5, 3, kPixels.data(), testPalette(), c.aspectX, c.aspectY);
    const DecodedPng d = decode(path);
    EXPECT_EQ(d.ppuX, c.ppuX);
    EXPECT_EQ(d.ppuY, c.ppuY);
    // With no real unit given, only the ratio of the two densities has a meaning, not a size in
    // metres.
    EXPECT_EQ(d.ppuUnit, PNG_RESOLUTION_UNKNOWN);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PngAspect,
                         testing::Values(AspectCase{5, 6, 6, 5},   // 320 x 200 shown at 4:3
                                         AspectCase{1, 1, 1, 1},   // square pixels
                                         AspectCase{5, 4, 4, 5}),  // wider than tall
                         [](const testing::TestParamInfo<AspectCase>& info) {
                             // Gives names such as Pixel5By6; GoogleTest wants them unique and
                             // free of spaces and punctuation.
                             return "Pixel" + std::to_string(info.param.aspectX) + "By" +
                                    std::to_string(info.param.aspectY);
                         });

TEST(PngFile, AnUnwritablePathNamesThePathAndTheReason) {
    const std::string path = test::temporaryPath("no_such_directory") + "/shot.png";
    try {
        writeIndexedPng(path, 5, 3, kPixels.data(), testPalette(), 5, 6);
        // FAIL records the failure and returns from the test, so it does not end up in the catch
        // below.
        FAIL() << "wrote " << path;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": No such file or directory");
    }
}

TEST(PngFile, AFullDiskNamesThePathAndTheReason) {
    try {
        // This device opens like a file but refuses what is written to it. Buffered output may
        // reach it only on a flush or on closing, so an error that comes that late must be
        // reported too.
        writeIndexedPng("/dev/full", 5, 3, kPixels.data(), testPalette(), 5, 6);
        FAIL() << "wrote to a full device";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write /dev/full: No space left on device");
    }
}

TEST(PngFile, AnImageLibpngRefusesNamesThePathAndLibpngsReason) {
    const std::string path = test::temporaryPath("empty.png");
    try {
        // The path can be written here, so the reason has to come from libpng, which refuses a
        // width of 0, and not from the system.
        writeIndexedPng(path, 0, 3, kPixels.data(), testPalette(), 5, 6);
        FAIL() << "wrote an image without width";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": Invalid IHDR data");
    }
}

}  // namespace
}  // namespace sk
