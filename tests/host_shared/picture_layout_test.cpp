#include "platform/host/shared/picture_layout.h"

#include <gtest/gtest.h>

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
        // Whole numbers only: the largest that fits, pixels of the mode's shape (rounded).
        {ScreenMode::Mode13, {1600, 1200}, true, {{0, 0, 1600, 1200}, 5, 6, false}},
        {ScreenMode::Mode13, {960, 720}, true, {{160, 160, 640, 400}, 2, 2, false}},
        {ScreenMode::Mode13, {1280, 960}, true, {{160, 80, 960, 800}, 3, 4, false}},
        {ScreenMode::Mode12, {1920, 1080}, true, {{320, 60, 1280, 960}, 2, 2, false}},
        {ScreenMode::Text, {960, 720}, true, {{160, 160, 640, 400}, 1, 1, false}},
        // A window smaller than the screen cannot take whole numbers: it is reduced.
        {ScreenMode::Mode12, {400, 300}, true, {{0, 0, 400, 300}, 1, 1, true}},
    };
    for (const auto& c : cases) {
        const PictureLayout got = layoutPicture(c.window, geometryOf(c.mode), c.wholeNumbersOnly);
        EXPECT_EQ(got, c.expected)
            << "mode " << static_cast<int>(c.mode) << " in " << c.window.width << "x"
            << c.window.height << ": got " << got.picture.x << "," << got.picture.y << " "
            << got.picture.width << "x" << got.picture.height << " " << got.factorX << "x"
            << got.factorY;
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
