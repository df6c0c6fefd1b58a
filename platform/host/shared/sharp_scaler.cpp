#include "platform/host/shared/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sk {

namespace {

// Two pixels mixed channel by channel, `weight` 256ths of the way from a to b.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    // Two channels at a time, 16 bits apart; the half added to each rounds to nearest.
    constexpr std::uint32_t kLanes = 0x00FF00FFu, kHalf = 0x00800080u;
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t redBlue =
        ((a & kLanes) * keep + (b & kLanes) * weight + kHalf) >> 8 & kLanes;
    const std::uint32_t alphaGreen =
        ((a >> 8 & kLanes) * keep + (b >> 8 & kLanes) * weight + kHalf) & ~kLanes;
    return redBlue | alphaGreen;
}

// Each pixel of `row` `Factor` times over: the whole-number enlargement, in a loop the
// compiler can keep tight.
template <int Factor>
void repeatEach(const std::uint32_t* row, int width, std::uint32_t* out) {
    for (int x = 0; x < width; ++x) {
        for (int i = 0; i < Factor; ++i) out[x * Factor + i] = row[x];
    }
}

#if defined(__SSE2__)
// Tripled, the compiler's own loop stores a pixel at a time: four pixels make three stores of
// four here. The 320-pixel screens in a 960-pixel-wide picture take this way.
template <>
void repeatEach<3>(const std::uint32_t* row, int width, std::uint32_t* out) {
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(four, 0x40));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_shuffle_epi32(four, 0xA5));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_shuffle_epi32(four, 0xFE));
    }
    for (; x < width; ++x, out += 3) out[0] = out[1] = out[2] = row[x];
}
#endif

// Row b mixed into row a pixel by pixel, `weight` 256ths of the way; the rows never overlap,
// so that the compiler may mix several pixels at once.
void blendRows(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b,
               std::uint32_t weight, int width, std::uint32_t* __restrict out) {
    for (int x = 0; x < width; ++x) out[x] = blend(a[x], b[x], weight);
}

}  // namespace

bool SharpScaler::samplesAlike(const Run& a, const Run& b) {
    return a.first == b.first && a.second == b.second && a.weight == b.weight;
}

std::vector<SharpScaler::Run> SharpScaler::runs(int screenSize, int factor, int pictureSize) {
    const int enlarged = screenSize * factor;
    const double step = static_cast<double>(enlarged) / pictureSize;
    std::vector<Run> result;
    for (int i = 0; i < pictureSize; ++i) {
        // Linear sampling at the output pixel's centre, between enlarged pixel centres.
        const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, enlarged - 1.0);
        const int below = static_cast<int>(at);
        const int above = std::min(below + 1, enlarged - 1);
        Run run{below / factor, above / factor,
                static_cast<std::uint32_t>(std::lround((at - below) * 256)), 1};
        if (run.first == run.second) run.weight = 0;
        if (!result.empty() && samplesAlike(result.back(), run)) {
            ++result.back().count;
        } else {
            result.push_back(run);
        }
    }
    return result;
}

void SharpScaler::configure(PixelSize screen, const PictureLayout& layout) {
    if (screen == screen_ && layout == layout_) return;
    screen_ = screen;
    layout_ = layout;
    columns_ = runs(screen.width, layout.factorX, layout.picture.width);
    rows_ = runs(screen.height, layout.factorY, layout.picture.height);
    // Not reduced across, each pixel is simply repeated; then a loop of its own is faster.
    const bool repeatsOnly = layout.picture.width == screen.width * layout.factorX;
    repeatAcross_ = repeatsOnly ? layout.factorX : 0;
    mixed_.resize(static_cast<std::size_t>(screen.width));
}

void SharpScaler::widenRow(const std::uint32_t* row, std::uint32_t* out) const {
    switch (repeatAcross_) {
        case 1:
            std::memcpy(out, row, static_cast<std::size_t>(screen_.width) * sizeof(*out));
            return;
        case 2:
            return repeatEach<2>(row, screen_.width, out);
        case 3:
            return repeatEach<3>(row, screen_.width, out);
        case 4:
            return repeatEach<4>(row, screen_.width, out);
        default:
            break;
    }
    for (const Run& run : columns_) {
        const std::uint32_t pixel =
            run.weight == 0 ? row[run.first] : blend(row[run.first], row[run.second], run.weight);
        out = std::fill_n(out, run.count, pixel);
    }
}

void SharpScaler::scaleRun(const Run& run, const std::uint32_t* pixels, int pitch,
                           std::uint32_t* out, int outPitch) {
    const std::size_t rowBytes = static_cast<std::size_t>(layout_.picture.width) * sizeof(*out);
    const std::uint32_t* first = pixels + static_cast<std::size_t>(run.first) * pitch;
    const std::uint32_t* source = first;
    if (run.weight != 0) {
        // Blending at the screen's width and then widening makes the same picture for a
        // fraction of the work.
        const std::uint32_t* second = pixels + static_cast<std::size_t>(run.second) * pitch;
        blendRows(first, second, run.weight, screen_.width, mixed_.data());
        source = mixed_.data();
    }
    widenRow(source, out);
    for (int i = 1; i < run.count; ++i) std::memcpy(out + i * outPitch, out, rowBytes);
}

void SharpScaler::scale(const std::uint32_t* pixels, int pitch, std::uint32_t* out, int outPitch) {
    scaleRows(
        pixels, pitch, out, outPitch, [](int) { return true; }, [](int, int) {});
}

}  // namespace sk
