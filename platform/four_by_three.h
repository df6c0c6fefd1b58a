#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace sk {

// The screen as a 4:3 monitor shows it, kept sharp: each pixel a block of whole numbers of
// pixels of the mode's own shape (aspectX across, aspectY down: 5 x 6 for 320 x 200, which makes
// 1600 x 1200), in the screen's colour indices. Its pixels are square.
struct FourByThreePicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

FourByThreePicture fourByThree(const Screen& screen);

}  // namespace sk
