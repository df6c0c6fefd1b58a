/*
 * Draws the shooter sprite on a windowless machine and cuts the square around it out of the
 * screen, enlarged. figureIconArgb turns those colour numbers into the ARGB pixels main.cpp gives
 * the window.
 */
#include "app/figure_icon.h"

#include "arena/arena_sprites.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/palette.h"

namespace sk {

namespace {

// The figure stands at (kFigureX, kFigureY); the icon is the 16 x 16 square around it.
constexpr int kFigureX = 100, kFigureY = 100;
// Columns 95 to 110 and rows 92 to 107, both ends included.
constexpr int kLeft = kFigureX - 5, kTop = kFigureY - 8;

}  // namespace

std::vector<std::uint8_t> figureIcon(int factor) {
    HeadlessHost host;
    Speaker speaker;
    Machine machine(host, speaker, MachineSetup{});
    machine.setScreenMode(13);
    machine.drawSpriteAt(kFigureX, kFigureY, kShooterSprite);
    const Screen& screen = machine.screen();
    const int side = kIconSide * factor;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
    // Integer division repeats pixels: with factor 4, x from 0 to 3 reads column 95.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels[static_cast<std::size_t>(y * side + x)] =
                screen.pixel(kLeft + x / factor, kTop + y / factor);
    return pixels;
}

std::vector<std::uint32_t> figureIconArgb(int factor) {
    const auto& palette = vgaPalette();
    std::vector<std::uint32_t> argb;
    for (const std::uint8_t colour : figureIcon(factor)) {
        const Rgb rgb = palette[colour];
        // Tested on the colour number, so black under another number stays opaque.
        const std::uint32_t alpha = colour == kClearPixel ? 0 : 0xFF;
        argb.push_back(alpha << 24 | std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 |
                       rgb.b);
    }
    return argb;
}

}  // namespace sk
