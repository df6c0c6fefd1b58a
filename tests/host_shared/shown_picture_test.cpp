/*
 * Tests the decision whether a screen has to be presented again, driven by made-up times instead
 * of a clock. A caller asks toShow, presents the picture if it gets an answer, and then reports
 * through shown what it presented and when the next frame is due. The answer is optional: empty
 * means nothing to present, and a value, even false, means present with the text cursor lit or
 * dark.
 */
#include "platform/host/shared/shown_picture.h"

#include <gtest/gtest.h>

#include "platform/host/shared/frame_pixels.h"

namespace sk {
namespace {

constexpr WallTime kFrame = std::chrono::milliseconds(16);

// Mode 13 has no cursor, so only the picture decides.
struct ShownPictureTest : testing::Test {
    // Each test starts with one picture already presented, its cursor dark and the next frame due
    // at kFrame.
    ShownPictureTest() {
        screen.setMode(ScreenMode::Mode13);
        EXPECT_TRUE(shown.toShow(screen, WallTime{}));
        shown.shown(screen, false, kFrame);
    }
    Screen screen;
    ShownPicture shown;
};

TEST_F(ShownPictureTest, AnUnchangedScreenIsNotShownAgain) {
    EXPECT_TRUE(shown.frameDue(2 * kFrame));
    EXPECT_FALSE(shown.toShow(screen, 2 * kFrame));
}

// What the machine does after drawing: the pixel, then the screen's new version.
void draw(Screen& screen, int colour) {
    screen.setPixel(5, 5, colour);
    screen.touch();
}

TEST_F(ShownPictureTest, AChangeWaitsForTheNextFrame) {
    draw(screen, 4);
    EXPECT_FALSE(shown.frameDue(kFrame / 2));
    EXPECT_FALSE(shown.toShow(screen, kFrame / 2));
    EXPECT_TRUE(shown.frameDue(kFrame));
    EXPECT_EQ(shown.toShow(screen, kFrame), false);
    EXPECT_TRUE(shown.pictureChanged());
}

TEST_F(ShownPictureTest, TheSamePictureDrawnAgainIsNotShown) {
    draw(screen, 4);
    draw(screen, 0);
    // The version has moved on twice but the pixels are back where they were, so the pixels
    // decide.
    EXPECT_FALSE(shown.toShow(screen, kFrame));
    EXPECT_FALSE(shown.toShow(screen, 2 * kFrame));
}

TEST_F(ShownPictureTest, ARedrawShowsTheSamePictureAnew) {
    shown.redraw();
    EXPECT_TRUE(shown.toShow(screen, kFrame));
}

TEST(ShownPicture, TheTextCursorsBlinkIsAChange) {
    Screen screen;
    ShownPicture shown;
    const auto lit = shown.toShow(screen, WallTime{});
    ASSERT_TRUE(lit);
    EXPECT_TRUE(*lit);
    shown.shown(screen, *lit, kFrame);
    // Still within the first, lit phase, so nothing differs from what was presented.
    EXPECT_FALSE(shown.toShow(screen, kCursorBlinkPhase / 2));
    EXPECT_EQ(shown.toShow(screen, kCursorBlinkPhase), false);
    EXPECT_FALSE(shown.pictureChanged()) << "the blink alone";
    screen.drawCharacter(3, 3, 'A', 7, 0);
    screen.touch();
    EXPECT_EQ(shown.toShow(screen, 2 * kCursorBlinkPhase), true);
    EXPECT_TRUE(shown.pictureChanged()) << "a character printed as the cursor blinks";
}

}  // namespace
}  // namespace sk
