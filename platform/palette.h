#pragma once

#include <array>
#include <cstdint>

namespace sk {

struct Rgb {
    std::uint8_t r, g, b;
};

// The default VGA palette: the 16 text colours, then the standard 256-colour table.
const std::array<Rgb, 256>& vgaPalette();

}  // namespace sk
