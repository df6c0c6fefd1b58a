#include "platform/host/shared/picture_layout.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

PictureRect centred(PixelSize window, int width, int height) {
    return {(window.width - width) / 2, (window.height - height) / 2, width, height};
}

// The largest 4:3 rectangle in the window.
PictureRect fourByThree(PixelSize window) {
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
    const int factorX = ceilDivide(picture.width, mode.width);
    const int factorY = ceilDivide(picture.height, mode.height);
    const bool reduced =
        factorX * mode.width != picture.width || factorY * mode.height != picture.height;
    return {picture, factorX, factorY, reduced};
}

}  // namespace

PictureLayout layoutPicture(PixelSize window, const ModeGeometry& mode, bool wholeNumbersOnly) {
    window = {std::max(window.width, 1), std::max(window.height, 1)};
    if (!wholeNumbersOnly) return reducedLayout(window, mode);
    const double pixelShape = static_cast<double>(mode.aspectY) / mode.aspectX;
    for (int factorX = window.width / mode.width; factorX >= 1; --factorX) {
        const int factorY = std::max(1, static_cast<int>(std::lround(factorX * pixelShape)));
        if (factorY * mode.height > window.height) continue;
        return {centred(window, factorX * mode.width, factorY * mode.height), factorX, factorY,
                false};
    }
    return reducedLayout(window, mode);
}

PixelSize defaultWindowSize(PixelSize desktop) {
    const int fitsAcross = desktop.width * 4 / 5 / kBaseWindow.width;
    const int fitsDown = desktop.height * 4 / 5 / kBaseWindow.height;
    const int scale = std::max(1, std::min(fitsAcross, fitsDown));
    return {scale * kBaseWindow.width, scale * kBaseWindow.height};
}

}  // namespace sk
