/*
 * Widens each screen row once into the picture, then copies that finished row downwards; colour
 * indices pass through without a palette lookup.
 */
#include "platform/four_by_three.h"

#include <algorithm>

namespace sk {

FourByThreePicture fourByThree(const Screen& screen) {
    const ModeGeometry& mode = screen.geometry();
    FourByThreePicture picture;
    picture.width = mode.width * mode.aspectX;
    picture.height = mode.height * mode.aspectY;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    const std::uint8_t* pixels = screen.pixels().data();
    for (int y = 0; y < mode.height; ++y) {
        // With aspectY 6 and a picture 1600 wide, screen row 2 starts at index 2 * 6 * 1600 =
        // 19200.
        std::uint8_t* row =
            picture.pixels.data() + static_cast<std::size_t>(y) * mode.aspectY * picture.width;
        for (int x = 0; x < mode.width; ++x) {
            std::fill_n(row + x * mode.aspectX, mode.aspectX,
                        pixels[static_cast<std::size_t>(y) * mode.width + x]);
        }
        // The row just filled counts as copy 0, so an aspectY of 1 copies nothing.
        for (int copy = 1; copy < mode.aspectY; ++copy)
            std::copy_n(row, picture.width, row + static_cast<std::size_t>(copy) * picture.width);
    }
    return picture;
}

}  // namespace sk
