#pragma once

#include "platform/screen.h"

namespace sk {

// A size in pixels.
struct PixelSize {
    int width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Where the picture lies in the window; the rest is black.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};

// How a screen reaches the window: enlarged by whole numbers (each pixel a block of factorX by
// factorY), then, when `reduced`, smoothly shrunk to the picture rectangle.
struct PictureLayout {
    PictureRect picture;
    int factorX = 1, factorY = 1;
    bool reduced = false;
    bool operator==(const PictureLayout&) const = default;
};

// The smallest window shape a player can make: the 320 x 240 of a monitor's 4:3.
inline constexpr PixelSize kBaseWindow{320, 240};

// The picture of `mode` in a window of `window` pixels: like a monitor, 4:3 whatever the mode,
// as large as fits. With `wholeNumbersOnly` each axis is enlarged by a whole number of its own:
// of the factor pairs that fit, the one whose picture is nearest 4:3 (the smallest
// |ln(shape / (4/3))|), the larger picture of two as near; a window too small even for 1 x 1 is
// reduced.
PictureLayout layoutPicture(PixelSize window, const ModeGeometry& mode, bool wholeNumbersOnly);

// The window size to start with: the largest whole multiple of 320 x 240 within 80 % of the
// desktop (at least one).
PixelSize defaultWindowSize(PixelSize desktop);

}  // namespace sk
