#pragma once

#include <cstdint>
#include <vector>

namespace sk {

// The player's figure as the game draws it, in the 16 x 16 pixels around it, enlarged `factor`
// times: VGA colour numbers, with the arena's black background as kClearPixel.
inline constexpr int kIconSide = 16;
inline constexpr std::uint8_t kClearPixel = 0;
std::vector<std::uint8_t> figureIcon(int factor);

// The same as 0xAARRGGBB, the background fully transparent.
std::vector<std::uint32_t> figureIconArgb(int factor);

}  // namespace sk
