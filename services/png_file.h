#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/palette.h"

namespace sk {

// Writes an 8-bit indexed PNG whose palette is `palette`, with the pixel aspect (width : height
// of one pixel) in the pHYs chunk; with `clear`, that colour is fully transparent. Throws
// std::runtime_error naming the path and the reason.
void writeIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                     const std::array<Rgb, 256>& palette, int aspectX, int aspectY,
                     std::optional<std::uint8_t> clear = std::nullopt);

}  // namespace sk
