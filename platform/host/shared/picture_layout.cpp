/*
 * Chooses where the picture sits in the window and by what whole factors the screen is enlarged
 * for it. Normally the picture is the largest 4:3 rectangle, enlarged past its size and then
 * reduced to fit. With whole numbers only, it searches the factor pairs that fit and falls back to
 * the first way when there are none.
 */
#include "platform/host/shared/picture_layout.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace sk {

namespace {

PictureRect centred(PixelSize window, int width, int height) {
    return {(window.width - width) / 2, (window.height - height) / 2, width, height};
}

// The largest 4:3 rectangle in the window.
PictureRect fourByThree(PixelSize window) {
    // Compares the shapes without dividing. A 1920 x 1080 window is wider than 4:3, so the height
    // rules and the picture is 1440 x 1080. The added 1 and 2 below round to the nearest pixel.
    if (window.width * 3 >= window.height * 4) {
        return centred(window, (window.height * 4 + 1) / 3, window.height);
    }
    return centred(window, window.width, (window.width * 3 + 2) / 4);
}

int ceilDivide(int a, int b) {
    return std::max(1, (a + b - 1) / b);
}

PictureLayout reducedLayout(PixelSize window, const ModeGeometry& mode) {
    const PictureRect picture = fourByThree(window);
    // Factors round up so that the enlarged screen is never smaller than the picture. For 1440 x
    // 1080 and a 320 x 200 mode they are 5 and 6, giving 1600 x 1200 to be reduced.
    const int factorX = ceilDivide(picture.width, mode.width);
    const int factorY = ceilDivide(picture.height, mode.height);
    const bool reduced =
        factorX * mode.width != picture.width || factorY * mode.height != picture.height;
    return {picture, factorX, factorY, reduced};
}

// How far a picture of width x height is from 4:3, as a fraction max/min of 3 width and
// 4 height: comparing two of these compares |ln(shape / (4/3))| exactly.
struct ShapeError {
    std::int64_t larger, smaller;
    ShapeError(std::int64_t width, std::int64_t height)
        : larger(std::max(3 * width, 4 * height)), smaller(std::min(3 * width, 4 * height)) {}
    int compare(const ShapeError& other) const {
        // Cross-multiplying orders the two fractions without rounding, as both denominators are
        // positive.
        const std::int64_t mine = larger * other.smaller, theirs = other.larger * smaller;
        return mine < theirs ? -1 : mine > theirs ? 1 : 0;
    }
};

// Among the whole-number factor pairs that fit, the one whose picture is nearest 4:3; of those
// as near, the larger picture. Factors 0 when not even 1 x 1 fits.
PictureLayout wholeNumberLayout(PixelSize window, const ModeGeometry& mode) {
    PictureLayout best;
    best.factorX = best.factorY = 0;
    std::optional<ShapeError> bestError;
    for (int factorX = 1; factorX * mode.width <= window.width; ++factorX) {
        for (int factorY = 1; factorY * mode.height <= window.height; ++factorY) {
            const int width = factorX * mode.width, height = factorY * mode.height;
            const ShapeError error(width, height);
            // The first pair that fits is always taken. In a 1000 x 800 window a 320 x 200 mode
            // ends at 3 x 4, since 960 x 800 has error 1.11 against 1.2 for 3 x 3.
            const int nearer = bestError ? error.compare(*bestError) : -1;
            const bool larger = std::int64_t{width} * height >
                                std::int64_t{best.picture.width} * best.picture.height;
            if (nearer > 0 || (nearer == 0 && !larger)) continue;
            best = {centred(window, width, height), factorX, factorY, false};
            bestError = error;
        }
    }
    return best;
}

}  // namespace

PictureLayout layoutPicture(PixelSize window, const ModeGeometry& mode, bool wholeNumbersOnly) {
    // An empty window counts as one pixel, so the picture never has a zero side.
    window = {std::max(window.width, 1), std::max(window.height, 1)};
    if (!wholeNumbersOnly) return reducedLayout(window, mode);
    const PictureLayout whole = wholeNumberLayout(window, mode);
    return whole.factorX > 0 ? whole : reducedLayout(window, mode);
}

PixelSize defaultWindowSize(PixelSize desktop) {
    // Fits whole multiples of the base size into four fifths of the desktop; the tighter direction
    // decides, and a small desktop still gets the base size.
    const int fitsAcross = desktop.width * 4 / 5 / kBaseWindow.width;
    const int fitsDown = desktop.height * 4 / 5 / kBaseWindow.height;
    const int scale = std::max(1, std::min(fitsAcross, fitsDown));
    return {scale * kBaseWindow.width, scale * kBaseWindow.height};
}

}  // namespace sk
