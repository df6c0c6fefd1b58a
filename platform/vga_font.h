#pragma once

#include <array>
#include <cstdint>

namespace sk {

// The code-page-437 glyphs, one byte per pixel row, most significant bit leftmost; generated at
// build time from the console fonts.
extern const std::array<std::uint8_t, 256 * 8> kVgaFont8x8;
extern const std::array<std::uint8_t, 256 * 16> kVgaFont8x16;

}  // namespace sk
