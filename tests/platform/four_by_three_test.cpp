/*
 * Fills a screen in three modes with a pattern, enlarges it with fourByThree and checks the result
 * pixel by pixel. Dividing a picture coordinate by the block size must lead back to the screen
 * pixel it came from.
 */
#include "platform/four_by_three.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

struct ModeCase {
    ScreenMode mode;
    int width, height, blockAcross, blockDown;
};

// Each screen pixel is a block of the mode's own pixel shape, and the whole is 4:3.
TEST(FourByThree, EveryModeBecomesAFourByThreePictureOfWholeBlocks) {
    for (const ModeCase& c : {ModeCase{ScreenMode::Mode13, 1600, 1200, 5, 6},
                              ModeCase{ScreenMode::Text, 3200, 2400, 5, 6},
                              ModeCase{ScreenMode::Mode12, 640, 480, 1, 1}}) {
        Screen screen;
        screen.setMode(c.mode);
        for (int y = 0; y < screen.height(); ++y) {
            // Neighbours differ by 7 across and 13 down (mod 256), so a block boundary one pixel
            // off shows up as a wrong value.
            for (int x = 0; x < screen.width(); ++x) screen.setPixel(x, y, (x * 7 + y * 13) % 256);
        }
        const FourByThreePicture picture = fourByThree(screen);
        // These sizes are asserted because the loops below index the pixels by them.
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.width * 3, picture.height * 4);
        ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                ASSERT_EQ(picture.pixels[static_cast<std::size_t>(y) * picture.width + x],
                          screen.pixel(x / c.blockAcross, y / c.blockDown))
                    << "mode " << static_cast<int>(c.mode) << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace sk
