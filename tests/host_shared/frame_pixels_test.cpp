/*
 * Paints screens with paintFrame into a plain buffer, compares single pixels with the palette, and
 * then checks when the blinking cursor is lit. A Frame takes its size from the screen when it is
 * built, so the mode must be set first. Its pitch counts pixels, not bytes.
 */
#include "platform/host/shared/frame_pixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/palette.h"

namespace sk {
namespace {

using namespace std::chrono_literals;

std::uint32_t argb(int index) {
    const Rgb& c = vgaPalette()[static_cast<std::size_t>(index)];
    // Full alpha goes in the top byte, then red, green and blue: the colour 1, 2, 3 becomes
    // 0xFF010203.
    return 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// The frame with a margin of `extra` pixels beyond each row, which painting must leave alone.
struct Frame {
    Frame(const Screen& screen, int extra)
        : pitch(screen.width() + extra),
          pixels(static_cast<std::size_t>(pitch * screen.height()), kUntouched) {}
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * pitch + x)]; }

    // The top byte is 0x12 where argb() has 0xFF, so no painted colour can be mistaken for an
    // untouched pixel.
    static constexpr std::uint32_t kUntouched = 0x12345678;
    // Must stay declared before pixels: members are initialised in this order, and the size of
    // pixels is computed from pitch.
    int pitch;
    std::vector<std::uint32_t> pixels;
};

TEST(FramePixels, EachPixelIsItsPaletteColourAndRowsFollowThePitch) {
    Screen screen;
    screen.setMode(ScreenMode::Mode13);
    screen.setPixel(0, 0, 2);
    screen.setPixel(319, 0, 200);
    screen.setPixel(5, 199, 15);
    Frame frame(screen, 3);
    paintFrame(screen, false, frame.pixels.data(), frame.pitch);
    EXPECT_EQ(frame.at(0, 0), argb(2));
    EXPECT_EQ(frame.at(319, 0), argb(200));
    EXPECT_EQ(frame.at(5, 199), argb(15));
    EXPECT_EQ(frame.at(1, 0), argb(0));
    // With 320 pixels and a margin of 3 the pitch is 323, so x = 320 is the first margin pixel of
    // a row and x = 322 the last.
    EXPECT_EQ(frame.at(320, 0), Frame::kUntouched);
    EXPECT_EQ(frame.at(322, 199), Frame::kUntouched);
}

TEST(FramePixels, TextCursorUnderlinesItsCellOnlyWhenAskedAndOnlyOnTheTextScreen) {
    Screen screen;
    screen.cursorRow = 2;
    screen.cursorColumn = 3;
    screen.foreground = 14;
    Frame lit(screen, 0), unlit(screen, 0);
    paintFrame(screen, true, lit.pixels.data(), lit.pitch);
    paintFrame(screen, false, unlit.pixels.data(), unlit.pitch);
    // Cell (row 2, column 3) spans x 16..23 and y 16..31; the cursor is its lines 30 and 31.
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const bool cursor = x >= 16 && x < 24 && (y == 30 || y == 31);
            ASSERT_EQ(lit.at(x, y), cursor ? argb(14) : argb(0)) << x << "," << y;
            ASSERT_EQ(unlit.at(x, y), argb(0)) << x << "," << y;
        }
    }
    screen.setMode(ScreenMode::Mode12);
    Frame graphics(screen, 0);
    paintFrame(screen, true, graphics.pixels.data(), graphics.pitch);
    EXPECT_EQ(graphics.at(0, 14), argb(0)) << "no cursor in graphics modes";
}

TEST(FramePixels, CursorBlinksAtTheVgaRate) {
    EXPECT_TRUE(cursorLit(0ms));
    // A phase includes its start but not its end: one nanosecond before the end the cursor is
    // still lit, and at the end it is dark.
    EXPECT_TRUE(cursorLit(kCursorBlinkPhase - 1ns));
    EXPECT_FALSE(cursorLit(kCursorBlinkPhase));
    EXPECT_TRUE(cursorLit(2 * kCursorBlinkPhase));
    // Lit and dark together last 32 frames at 70 a second, about 0.457 s. The tolerance allows for
    // a phase rounded to its clock's unit.
    EXPECT_NEAR(std::chrono::duration<double>(2 * kCursorBlinkPhase).count(), 32.0 / 70, 1e-6);
}

}  // namespace
}  // namespace sk
