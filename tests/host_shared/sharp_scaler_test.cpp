/*
 * Checks the scaler's output against a slow floating-point model of the same enlargement and
 * linear sampling, and against exact results where these are known. Each test gets its layout from
 * layoutPicture and hands it to the scaler and, in the first test, to the model as well, so both
 * work from the same factors and picture size. Noise screens bring out errors in position and
 * weight, while a screen of one colour brings out weights that do not add up.
 */
#include "platform/host/shared/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace sk {
namespace {

using Image = std::vector<std::uint32_t>;

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>(pixel >> shift & 0xFF);
}

// The picture as a graphics card makes it: the whole-number enlargement as a texture, sampled
// linearly at every output pixel's centre.
Image reference(const Image& screen, PixelSize size, const PictureLayout& layout) {
    // The size of the enlarged texture, which is never stored: the lambda below finds each of its
    // pixels in the screen by whole-number division. With a factor of 5, columns 0 to 4 all read
    // screen column 0.
    const int ew = size.width * layout.factorX, eh = size.height * layout.factorY;
    auto enlarged = [&](int x, int y) {
        return screen[static_cast<std::size_t>(y / layout.factorY * size.width +
                                               x / layout.factorX)];
    };
    auto sample = [](double at, int n, int& below, double& t) {
        // Positions beyond the outermost centres repeat the edge pixel. The clamp also keeps `at`
        // from being negative, so the cast below rounds down and t stays within 0 and 1.
        at = std::clamp(at, 0.0, n - 1.0);
        below = static_cast<int>(at);
        t = at - below;
    };
    const int pw = layout.picture.width, ph = layout.picture.height;
    Image out(static_cast<std::size_t>(pw * ph));
    for (int y = 0; y < ph; ++y) {
        int y0;
        double ty;
        sample((y + 0.5) * eh / ph - 0.5, eh, y0, ty);
        // On the last row the neighbour below would lie outside the texture. Its weight is 0
        // there, so repeating the row changes nothing but keeps the read in range.
        const int y1 = std::min(y0 + 1, eh - 1);
        for (int x = 0; x < pw; ++x) {
            int x0;
            double tx;
            // The halves measure from pixel centre to pixel centre. At equal widths column 7
            // samples at 7.5 - 0.5 = 7, with no blending; at half the width column 0 samples at
            // 0.5 * 2 - 0.5 = 0.5, an even mix of columns 0 and 1.
            sample((x + 0.5) * ew / pw - 0.5, ew, x0, tx);
            const int x1 = std::min(x0 + 1, ew - 1);
            std::uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double top = channel(enlarged(x0, y0), shift) * (1 - tx) +
                                   channel(enlarged(x1, y0), shift) * tx;
                const double bottom = channel(enlarged(x0, y1), shift) * (1 - tx) +
                                      channel(enlarged(x1, y1), shift) * tx;
                // Rounded once, after both directions are blended. The weights add up to 1, so the
                // value stays within 0 to 255 and cannot spill into the next channel.
                const auto value =
                    static_cast<std::uint32_t>(std::lround(top * (1 - ty) + bottom * ty));
                pixel |= value << shift;
            }
            out[static_cast<std::size_t>(y * pw + x)] = pixel;
        }
    }
    return out;
}

// The same seed gives the same noise on each run, so a failure can be repeated. The top byte is
// always 0xFF.
Image randomScreen(PixelSize size, unsigned seed) {
    std::mt19937 random(seed);
    Image screen(static_cast<std::size_t>(size.width * size.height));
    for (auto& pixel : screen) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
    return screen;
}

// `extra` widens the output rows beyond the picture. The buffer starts out filled with a marker,
// so a caller can see whether the scaler wrote into that margin. The scaler must be configured
// before it scales.
Image scaled(const Image& screen, PixelSize size, const PictureLayout& layout, int extra = 0) {
    SharpScaler scaler;
    scaler.configure(size, layout);
    const int pitch = layout.picture.width + extra;
    Image out(static_cast<std::size_t>(pitch * layout.picture.height), 0x12345678u);
    scaler.scale(screen.data(), size.width, out.data(), pitch);
    return out;
}

struct ScaleCase {
    ScreenMode mode;
    PixelSize window;
    bool wholeNumbersOnly;
};

TEST(SharpScaler, MakesThePictureTheGraphicsCardWould) {
    const std::vector<ScaleCase> cases = {
        {ScreenMode::Mode13, {960, 720}, false},  {ScreenMode::Mode13, {1600, 1200}, false},
        {ScreenMode::Mode13, {700, 500}, false},  {ScreenMode::Text, {960, 720}, false},
        {ScreenMode::Mode12, {1024, 768}, false}, {ScreenMode::Mode12, {400, 300}, false},
        {ScreenMode::Mode13, {1280, 960}, true},  {ScreenMode::Mode13, {640, 480}, false},
        {ScreenMode::Mode12, {640, 480}, false},  {ScreenMode::Mode13, {963, 722}, false},
    };
    for (const auto& c : cases) {
        const ModeGeometry& mode = geometryOf(c.mode);
        const PixelSize size{mode.width, mode.height};
        const PictureLayout layout = layoutPicture(c.window, mode, c.wholeNumbersOnly);
        const Image screen = randomScreen(size, 7);
        const Image got = scaled(screen, size, layout);
        const Image want = reference(screen, size, layout);
        int worst = 0;
        // One index serves both images only because `scaled` is called without extra pixels, which
        // makes its pitch equal to the picture's width.
        for (std::size_t i = 0; i < want.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                worst = std::max(worst, std::abs(channel(got[i], shift) - channel(want[i], shift)));
            }
        }
        // Weights in 256ths and two rounded stages, as with a graphics card's 8-bit filtering.
        EXPECT_LE(worst, 2) << c.window.width << "x" << c.window.height;
    }
}

TEST(SharpScaler, WholeNumberLayoutsAreExactBlocksAndRowsFollowThePitch) {
    const ModeGeometry& mode = geometryOf(ScreenMode::Mode13);
    const PixelSize size{mode.width, mode.height};
    const PictureLayout layout = layoutPicture({1600, 1200}, mode, false);
    // Exact blocks can be expected only if the enlargement is not reduced afterwards, so the test
    // stops here otherwise.
    ASSERT_FALSE(layout.reduced);
    const Image screen = randomScreen(size, 3);
    const Image got = scaled(screen, size, layout, 5);
    const int pitch = layout.picture.width + 5;
    for (int y = 0; y < layout.picture.height; ++y) {
        for (int x = 0; x < layout.picture.width; ++x) {
            // Each screen pixel becomes a block 5 wide and 6 high: output column 7, row 13 comes
            // from screen column 1, row 2.
            ASSERT_EQ(got[static_cast<std::size_t>(y * pitch + x)],
                      screen[static_cast<std::size_t>(y / 6 * size.width + x / 5)]);
        }
        ASSERT_EQ(got[static_cast<std::size_t>(y * pitch + 1600)], 0x12345678u) << "margin";
    }
}

TEST(SharpScaler, AnEvenScreenStaysExactlyEven) {
    const ModeGeometry& mode = geometryOf(ScreenMode::Text);
    const PixelSize size{mode.width, mode.height};
    // The four bytes all differ, so channels that are swapped or run into each other show up as
    // well as a wrong sum.
    const Image screen(static_cast<std::size_t>(size.width * size.height), 0xFFAA5501u);
    for (const PixelSize window :
         {PixelSize{960, 720}, PixelSize{1023, 767}, PixelSize{330, 250}}) {
        const PictureLayout layout = layoutPicture(window, mode, false);
        // Mixing equal pixels must give them back exactly, so the weights have to add up to the
        // full 256 in each stage: with a sum of 255, a channel of 255 would come out as 254.
        for (const std::uint32_t pixel : scaled(screen, size, layout))
            ASSERT_EQ(pixel, 0xFFAA5501u);
    }
}

}  // namespace
}  // namespace sk
