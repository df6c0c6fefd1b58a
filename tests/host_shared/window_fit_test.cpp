#include "platform/host/shared/window_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

struct FitCase {
    int asked;
    PixelSize usable;
    WindowFrame frame;
    int expected;
};

TEST(WindowFit, TheWindowAndItsFrameFitTheUsableDesktop) {
    const std::vector<FitCase> cases = {
        // A 720-line screen with a 28-pixel title bar: 3 x 240 = 720 would lose its bottom.
        {3, {1280, 720}, {28, 0, 0, 0}, 2},
        {3, {1280, 720}, {}, 3},
        // A panel takes 32 lines of 1080: 4 x 240 = 960 plus a 37-line frame still fits.
        {4, {1920, 1048}, {30, 4, 3, 4}, 4},
        {4, {1920, 1048}, {30, 4, 90, 4}, 3},
        // Side borders count across: 5 x 320 = 1600 in 1600 fits only without them.
        {5, {1600, 1400}, {0, 0, 0, 0}, 5},
        {5, {1600, 1400}, {0, 1, 0, 1}, 4},
        // Never below 1, however small the desktop; never above what was asked.
        {2, {300, 200}, {20, 2, 2, 2}, 1},
        {1, {3840, 2160}, {30, 2, 2, 2}, 1},
        {16, {3840, 2160}, {30, 2, 2, 2}, 8},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(scaleThatFits(c.asked, c.usable, c.frame), c.expected)
            << "--scale " << c.asked << " on " << c.usable.width << "x" << c.usable.height
            << " with a frame of " << c.frame.top << "," << c.frame.left << "," << c.frame.bottom
            << "," << c.frame.right;
    }
}

}  // namespace
}  // namespace sk
