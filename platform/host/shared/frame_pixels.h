#pragma once

#include <cstdint>

#include "platform/host/shared/wall_clock.h"
#include "platform/screen.h"

namespace sk {

// The text screen's cursor blinks as a VGA's does: 16 frames of 70 Hz on, 16 off.
inline constexpr WallTime kCursorBlinkPhase = std::chrono::microseconds(228'571);

// Whether the blinking cursor is lit at wall time `now`.
bool cursorLit(WallTime now);

// Paints what the window shows of the screen as 0xAARRGGBB pixels, `pitch` pixels a row: the
// screen in the VGA palette and, on the text screen when `withCursor`, the underline cursor in
// the bottom two lines of the cursor's cell, in the current text colour. Screenshots show no
// cursor; only the window draws it.
void paintFrame(const Screen& screen, bool withCursor, std::uint32_t* out, int pitch);
// Paints row y alone into `out`, as paintFrame would.
void paintRow(const Screen& screen, bool withCursor, int y, std::uint32_t* out);
// The first and last pixel rows the text cursor covers when lit.
struct RowSpan {
    int first, last;
};
RowSpan cursorRows(const Screen& screen);

}  // namespace sk
