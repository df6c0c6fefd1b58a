#include "platform/host/shared/picture_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace sk {
namespace {

struct LayoutCase {
    ScreenMode mode;
    PixelSize window;
    bool wholeNumbersOnly;
    PictureLayout expected;
};

// Each case's window laid out as expected, or the layout it got.
void expectLayouts(const std::vector<LayoutCase>& cases) {
    for (const auto& c : cases) {
        const PictureLayout got = layoutPicture(c.window, geometryOf(c.mode), c.wholeNumbersOnly);
        EXPECT_EQ(got, c.expected)
            << "mode " << static_cast<int>(c.mode) << " in " << c.window.width << "x"
            << c.window.height << ": got " << got.picture.x << "," << got.picture.y << " "
            << got.picture.width << "x" << got.picture.height << " " << got.factorX << "x"
            << got.factorY;
    }
}

TEST(PictureLayout, EveryModeIsAFourByThreePictureSharplyEnlarged) {
    const std::vector<LayoutCase> cases = {
        // Reduced to fit: whole-number enlargement to at least the picture, then smooth.
        {ScreenMode::Mode13, {1600, 1200}, false, {{0, 0, 1600, 1200}, 5, 6, false}},
        {ScreenMode::Mode13, {960, 720}, false, {{0, 0, 960, 720}, 3, 4, true}},
        {ScreenMode::Text, {960, 720}, false, {{0, 0, 960, 720}, 2, 2, true}},
        {ScreenMode::Text, {3200, 2400}, false, {{0, 0, 3200, 2400}, 5, 6, false}},
        {ScreenMode::Mode12, {1280, 960}, false, {{0, 0, 1280, 960}, 2, 2, false}},
        {ScreenMode::Mode12, {1920, 1080}, false, {{240, 0, 1440, 1080}, 3, 3, true}},
        {ScreenMode::Mode13, {800, 1000}, false, {{0, 200, 800, 600}, 3, 3, true}},
        // A window smaller than the screen cannot take whole numbers: it is reduced.
        {ScreenMode::Mode12, {400, 300}, true, {{0, 0, 400, 300}, 1, 1, true}},
    };
    expectLayouts(cases);
}

// Whole numbers only: each axis by its own whole number, the pair nearest 4:3 that fits, the
// larger picture of two as near. Mode 13 and the text screen have pixels 5 wide to 6 high.
TEST(PictureLayout, WholeNumbersKeepThePictureAsNearFourByThreeAsTheSpaceAllows) {
    const std::vector<LayoutCase> cases = {
        // 1600 x 1200 fits: 5 x 6 a pixel is exactly 4:3, and stays so on larger screens.
        {ScreenMode::Mode13, {1600, 1200}, true, {{0, 0, 1600, 1200}, 5, 6, false}},
        {ScreenMode::Mode13, {2560, 1440}, true, {{480, 120, 1600, 1200}, 5, 6, false}},
        // Below 1200 lines: 4 x 5 (1280 x 1000, 4 % wide) where it fits, else 16:10 as large as
        // fits, which is nearer than 640 x 600 (1:1.07, 20 % narrow).
        {ScreenMode::Mode13, {1920, 1080}, true, {{320, 40, 1280, 1000}, 4, 5, false}},
        {ScreenMode::Mode13, {1280, 1024}, true, {{0, 12, 1280, 1000}, 4, 5, false}},
        {ScreenMode::Mode13, {1280, 720}, true, {{160, 60, 960, 600}, 3, 3, false}},
        {ScreenMode::Mode13, {1100, 650}, true, {{70, 25, 960, 600}, 3, 3, false}},
        {ScreenMode::Mode13, {800, 600}, true, {{80, 100, 640, 400}, 2, 2, false}},
        // Square pixels: the largest k x k.
        {ScreenMode::Mode12, {1920, 1080}, true, {{320, 60, 1280, 960}, 2, 2, false}},
        {ScreenMode::Mode12, {1280, 720}, true, {{320, 120, 640, 480}, 1, 1, false}},
        {ScreenMode::Mode12, {3840, 2160}, true, {{640, 120, 2560, 1920}, 4, 4, false}},
        {ScreenMode::Text, {1280, 720}, true, {{320, 160, 640, 400}, 1, 1, false}},
        {ScreenMode::Text, {3840, 2160}, true, {{640, 80, 2560, 2000}, 4, 5, false}},
        // A window smaller than the screen cannot take whole numbers: it is reduced.
        {ScreenMode::Mode12, {400, 300}, true, {{0, 0, 400, 300}, 1, 1, true}},
    };
    expectLayouts(cases);
}

// Against every pair that fits, in windows of many sizes: none is nearer 4:3, and none as near is
// larger.
TEST(PictureLayout, NoFittingWholeNumberPairIsNearerFourByThree) {
    const auto error = [](int width, int height) {
        return std::abs(std::log(static_cast<double>(width) / height / (4.0 / 3.0)));
    };
    for (const ScreenMode mode : {ScreenMode::Text, ScreenMode::Mode12, ScreenMode::Mode13}) {
        const ModeGeometry& g = geometryOf(mode);
        for (int width = g.width; width <= 4000; width += 53) {
            for (int height = g.height; height <= 2500; height += 41) {
                const PictureLayout l = layoutPicture({width, height}, g, true);
                const PictureRect& p = l.picture;
                ASSERT_FALSE(l.reduced);
                ASSERT_EQ(p.width, l.factorX * g.width);
                ASSERT_EQ(p.height, l.factorY * g.height);
                ASSERT_LE(p.width, width);
                ASSERT_LE(p.height, height);
                const double chosen = error(p.width, p.height);
                for (int fx = 1; fx * g.width <= width; ++fx) {
                    for (int fy = 1; fy * g.height <= height; ++fy) {
                        const double other = error(fx * g.width, fy * g.height);
                        ASSERT_GE(other, chosen - 1e-12) << fx << "x" << fy << " is nearer";
                        if (other < chosen + 1e-12) {
                            ASSERT_LE(fx * g.width * fy * g.height, p.width * p.height)
                                << fx << "x" << fy << " is as near and larger";
                        }
                    }
                }
            }
        }
    }
}

TEST(PictureLayout, AnyWindowGetsTheLargestCentredFourByThreeNeverBlurredUp) {
    for (const ScreenMode mode : {ScreenMode::Text, ScreenMode::Mode12, ScreenMode::Mode13}) {
        const ModeGeometry& g = geometryOf(mode);
        for (int width = 1; width <= 2000; width += 37) {
            for (int height = 1; height <= 1500; height += 29) {
                const PictureLayout l = layoutPicture({width, height}, g, false);
                const PictureRect& p = l.picture;
                ASSERT_LE(p.x + p.width, width);
                ASSERT_LE(p.y + p.height, height);
                ASSERT_TRUE(p.width == width || p.height == height) << "largest that fits";
                ASSERT_LE(std::abs(p.width * 3 - p.height * 4), 4) << "4:3";
                ASSERT_LE(std::abs(2 * p.x + p.width - width), 1) << "centred";
                ASSERT_LE(std::abs(2 * p.y + p.height - height), 1) << "centred";
                // Enlarged to at least the picture by the smallest whole numbers: never a
                // smooth enlargement, and no more reduction than needed.
                ASSERT_GE(l.factorX * g.width, p.width);
                ASSERT_GE(l.factorY * g.height, p.height);
                ASSERT_TRUE(l.factorX == 1 || (l.factorX - 1) * g.width < p.width);
                ASSERT_TRUE(l.factorY == 1 || (l.factorY - 1) * g.height < p.height);
            }
        }
    }
}

struct WindowCase {
    PixelSize desktop;
    PixelSize expected;
};

TEST(PictureLayout, DefaultWindowIsTheLargestMultipleWithinMostOfTheDesktop) {
    const std::vector<WindowCase> cases = {
        {{1920, 1080}, {960, 720}},   {{2560, 1440}, {1280, 960}}, {{1280, 1024}, {960, 720}},
        {{3840, 2160}, {2240, 1680}}, {{1600, 1200}, {1280, 960}}, {{640, 480}, {320, 240}},
        {{300, 200}, {320, 240}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultWindowSize(c.desktop), c.expected)
            << c.desktop.width << "x" << c.desktop.height;
    }
}

}  // namespace
}  // namespace sk
