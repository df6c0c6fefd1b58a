#include "platform/palette.h"

#include <cstddef>

namespace sk {

namespace {

// The sixteen text colours, already in 8-bit form.
constexpr std::array<Rgb, 16> kTextColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The grey ramp, as 6-bit DAC levels.
constexpr std::array<int, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                        28, 32, 36, 40, 45, 50, 56, 63};

// Each block of 24 hues uses five DAC levels, from its darkest to its brightest component.
using Levels = std::array<int, 5>;
constexpr std::array<Levels, 9> kHueBlocks = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// The hue wheel blue -> magenta -> red -> yellow -> green -> cyan -> blue, as level indices.
struct HueStep {
    int r, g, b;
};
constexpr std::array<HueStep, 24> kHueWheel = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

// The DAC has six bits per component; scale to eight with rounding.
constexpr std::uint8_t fromDac(int level) {
    return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

constexpr Rgb fromDac(int r, int g, int b) {
    return {fromDac(r), fromDac(g), fromDac(b)};
}

constexpr std::array<Rgb, 256> buildPalette() {
    std::array<Rgb, 256> palette{};  // the last eight entries stay black
    std::size_t index = 0;
    for (const Rgb& colour : kTextColours) palette[index++] = colour;
    for (int grey : kGreys) palette[index++] = fromDac(grey, grey, grey);
    for (const Levels& levels : kHueBlocks) {
        for (const HueStep& step : kHueWheel) {
            palette[index++] = fromDac(levels[step.r], levels[step.g], levels[step.b]);
        }
    }
    return palette;
}

constexpr std::array<Rgb, 256> kPalette = buildPalette();

}  // namespace

const std::array<Rgb, 256>& vgaPalette() {
    return kPalette;
}

}  // namespace sk
