/*
 * Enlarges a screen by whole factors and shrinks the result to the picture's size, without
 * building the enlarged image in memory. For every output column and row, configure works out
 * which screen pixels it lies between and how they mix, so it must run before scale and again when
 * the screen or layout changes. Then scale widens each screen row once, and copies or blends the
 * widened rows into the output.
 */
#include "platform/host/sdl_sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sk {

namespace {

// Two pixels mixed channel by channel, `weight` 256ths of the way from a to b.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    // Two channels at a time, 16 bits apart; the half added to each rounds to nearest.
    constexpr std::uint32_t kLanes = 0x00FF00FFu, kHalf = 0x00800080u;
    // A weight of 256 leaves nothing of a and gives b exactly. The largest sum, 255 * 256 + 128 =
    // 65408, still fits a channel's 16 bits, so nothing carries into its neighbour.
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t redBlue =
        ((a & kLanes) * keep + (b & kLanes) * weight + kHalf) >> 8 & kLanes;
    const std::uint32_t alphaGreen =
        ((a >> 8 & kLanes) * keep + (b >> 8 & kLanes) * weight + kHalf) & ~kLanes;
    return redBlue | alphaGreen;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int screenSize, int factor, int pictureSize) {
    const int enlarged = screenSize * factor;
    const double step = static_cast<double>(enlarged) / pictureSize;
    std::vector<Tap> result(static_cast<std::size_t>(pictureSize));
    for (int i = 0; i < pictureSize; ++i) {
        // Linear sampling at the output pixel's centre, between enlarged pixel centres.
        const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, enlarged - 1.0);
        const int below = static_cast<int>(at);
        const int above = std::min(below + 1, enlarged - 1);
        const auto weight = static_cast<std::uint32_t>(std::lround((at - below) * 256));
        // With factor 4 and step 1.25, output pixel 3 samples at 3.875, between enlarged pixels 3
        // and 4: screen pixels 0 and 1 mix with weight 224.
        const Tap tap{below / factor, above / factor, weight};
        // Inside one block both ends are the same screen pixel, and weight 0 lets the callers copy
        // instead of blend.
        result[static_cast<std::size_t>(i)] = tap.first == tap.second ? Tap{tap.first, tap.first, 0} : tap;
    }
    return result;
}

void SharpScaler::configure(PixelSize screen, const PictureLayout& layout) {
    if (screen == screen_ && layout == layout_) return;
    screen_ = screen;
    layout_ = layout;
    columns_ = taps(screen.width, layout.factorX, layout.picture.width);
    rows_ = taps(screen.height, layout.factorY, layout.picture.height);
    widened_.resize(static_cast<std::size_t>(screen.height) * columns_.size());
}

void SharpScaler::widenRow(const std::uint32_t* row, std::uint32_t* out) const {
    for (const Tap& tap : columns_) {
        *out++ = tap.weight == 0 ? row[tap.first] : blend(row[tap.first], row[tap.second], tap.weight);
    }
}

void SharpScaler::scale(const std::uint32_t* pixels, int pitch, std::uint32_t* out, int outPitch) {
    const std::size_t width = columns_.size();
    const std::size_t screenRows = width ? widened_.size() / width : 0;
    for (std::size_t y = 0; y < screenRows; ++y) {
        widenRow(pixels + y * static_cast<std::size_t>(pitch), &widened_[y * width]);
    }
    for (const Tap& tap : rows_) {
        const std::uint32_t* first = &widened_[static_cast<std::size_t>(tap.first) * width];
        if (tap.weight == 0) {
            std::memcpy(out, first, width * sizeof(std::uint32_t));
        } else {
            const std::uint32_t* second = &widened_[static_cast<std::size_t>(tap.second) * width];
            for (std::size_t x = 0; x < width; ++x) out[x] = blend(first[x], second[x], tap.weight);
        }
        out += outPitch;
    }
}

}  // namespace sk
