// Prints the player's figure as the game draws it, 16 x 16 pixels as 0xAARRGGBB, one row a line
// in hexadecimal: the web build's icons are made from it (web/write_icons.mjs), without libpng.
#include <cstdio>

#include "app/figure_icon.h"

int main() {
    using namespace sk;
    const auto pixels = figureIconArgb(1);
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x)
            std::printf("%08x%s", pixels[static_cast<std::size_t>(y * kIconSide + x)],
                        x + 1 < kIconSide ? " " : "\n");
    }
    return 0;
}
