#include "platform/host/shared/frame_pixels.h"

#include <algorithm>
#include <array>

#include "platform/palette.h"

namespace sk {

namespace {

// Scan lines of the cell the underline cursor covers, counted from the cell's bottom.
constexpr int kCursorLines = 2;

const std::array<std::uint32_t, 256>& argbPalette() {
    static const auto table = [] {
        std::array<std::uint32_t, 256> argb{};
        const auto& vga = vgaPalette();
        for (std::size_t i = 0; i < argb.size(); ++i) {
            argb[i] = 0xFF000000u | std::uint32_t{vga[i].r} << 16 | std::uint32_t{vga[i].g} << 8 |
                      vga[i].b;
        }
        return argb;
    }();
    return table;
}

void paintCursor(const Screen& screen, std::uint32_t* out, int pitch) {
    const ModeGeometry& g = screen.geometry();
    const int row = std::clamp(screen.cursorRow, 1, g.rows) - 1;
    const int column = std::clamp(screen.cursorColumn, 1, g.columns) - 1;
    const std::uint32_t colour = argbPalette()[static_cast<std::uint8_t>(screen.foreground)];
    for (int line = g.cellHeight - kCursorLines; line < g.cellHeight; ++line) {
        std::uint32_t* start = out + (row * g.cellHeight + line) * pitch + column * g.cellWidth;
        std::fill(start, start + g.cellWidth, colour);
    }
}

}  // namespace

bool cursorLit(WallTime now) {
    return now / kCursorBlinkPhase % 2 == 0;
}

void paintFrame(const Screen& screen, bool withCursor, std::uint32_t* out, int pitch) {
    const auto& palette = argbPalette();
    const std::uint8_t* pixel = screen.pixels().data();
    for (int y = 0; y < screen.height(); ++y) {
        std::uint32_t* row = out + y * pitch;
        for (int x = 0; x < screen.width(); ++x) row[x] = palette[*pixel++];
    }
    if (withCursor && screen.mode() == ScreenMode::Text) paintCursor(screen, out, pitch);
}

}  // namespace sk
