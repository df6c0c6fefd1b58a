/*
 * Turns the screen's palette indexes into 32-bit pixels a row at a time and lays the text cursor
 * over them. The whole-frame painter only repeats the row painter, so a host that repaints single
 * rows gets the same picture. The rows that the cursor covers come from one function, which the
 * change tracking uses too.
 */
#include "platform/host/shared/frame_pixels.h"

#include <algorithm>
#include <array>

#include "platform/palette.h"

namespace sk {

namespace {

// Scan lines of the cell the underline cursor covers, counted from the cell's bottom.
constexpr int kCursorLines = 2;

const std::array<std::uint32_t, 256>& argbPalette() {
    // Built on the first call and kept, with alpha full in each entry.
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

struct CursorCell {
    int row, column;  // from 0
};

CursorCell cursorCell(const Screen& screen) {
    const ModeGeometry& g = screen.geometry();
    // The screen counts rows and columns from 1. A position outside the text area is drawn in the
    // nearest edge cell.
    return {std::clamp(screen.cursorRow, 1, g.rows) - 1,
            std::clamp(screen.cursorColumn, 1, g.columns) - 1};
}

}  // namespace

bool cursorLit(WallTime now) {
    // Even phases are lit: at 0.1 s the quotient is 0 and the cursor shows, at 0.3 s it is 1 and
    // it does not.
    return now / kCursorBlinkPhase % 2 == 0;
}

RowSpan cursorRows(const Screen& screen) {
    const int cellHeight = screen.geometry().cellHeight;
    const int top = cursorCell(screen).row * cellHeight;
    // With cells 16 rows high, a cursor in the top text row covers pixel rows 14 and 15.
    return {top + cellHeight - kCursorLines, top + cellHeight - 1};
}

void paintRow(const Screen& screen, bool withCursor, int y, std::uint32_t* out) {
    const auto& palette = argbPalette();
    const int width = screen.width();
    const std::uint8_t* pixel = screen.pixels().data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) out[x] = palette[pixel[x]];
    if (!withCursor || screen.mode() != ScreenMode::Text) return;
    const RowSpan lines = cursorRows(screen);
    if (y < lines.first || y > lines.last) return;
    const int cellWidth = screen.geometry().cellWidth;
    std::uint32_t* start = out + cursorCell(screen).column * cellWidth;
    std::fill(start, start + cellWidth, palette[static_cast<std::uint8_t>(screen.foreground)]);
}

void paintFrame(const Screen& screen, bool withCursor, std::uint32_t* out, int pitch) {
    for (int y = 0; y < screen.height(); ++y) paintRow(screen, withCursor, y, out + y * pitch);
}

}  // namespace sk
