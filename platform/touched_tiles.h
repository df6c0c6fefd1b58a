#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/draw_command.h"

namespace sk {

// Where on the screen some drawings may have written, kept as 8 x 8 tiles: never smaller than
// the pixels they wrote, so that a rectangle that meets none of its tiles meets none of those.
// The memo asks it about every command it holds back, so it is kept small and inline.
class TouchedTiles {
  public:
    static constexpr int kTileSize = 8;

    // Nothing touched, on a screen of this size.
    void clear(int width, int height);

    void add(const PixelBox& box) {
        Span span;
        if (!spanOf(box, span)) return;
        for (int row = span.top; row <= span.bottom; ++row) {
            rows_[static_cast<std::size_t>(row)].low |= span.low;
            rows_[static_cast<std::size_t>(row)].high |= span.high;
        }
        empty_ = false;
    }

    bool meets(const PixelBox& box) const {
        Span span;
        if (empty_ || !spanOf(box, span)) return false;
        for (int row = span.top; row <= span.bottom; ++row) {
            const Row& tiles = rows_[static_cast<std::size_t>(row)];
            if ((tiles.low & span.low) | (tiles.high & span.high)) return true;
        }
        return false;
    }

  private:
    static constexpr int kTileShift = 3;
    static constexpr int kLastColumn = 127;
    // A row of tiles: a bit each, the first 64 columns in `low`; columns beyond the 128th share
    // the last bit, which keeps the tiles never smaller than what they hold.
    struct Row {
        std::uint64_t low = 0, high = 0;
    };
    // The tile rows of the part of a box on the screen, and its tile columns as bits.
    struct Span {
        int top = 0, bottom = -1;
        std::uint64_t low = 0, high = 0;
    };

    // The bits of columns first..last (from 0 to 127) that fall in the word starting at `base`.
    static std::uint64_t columnBits(int first, int last, int base) {
        first = std::max(first - base, 0);
        last = std::min(last - base, 63);
        if (first > last) return 0;
        const std::uint64_t upToLast =
            last == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (last + 1)) - 1;
        return upToLast & ~((std::uint64_t{1} << first) - 1);
    }

    bool spanOf(const PixelBox& box, Span& span) const {
        const int left = std::max(box.left, 0), right = std::min(box.right, width_ - 1);
        const int top = std::max(box.top, 0), bottom = std::min(box.bottom, height_ - 1);
        if (left > right || top > bottom) return false;
        const int first = std::min(left >> kTileShift, kLastColumn);
        const int last = std::min(right >> kTileShift, kLastColumn);
        span = {top >> kTileShift, bottom >> kTileShift, columnBits(first, last, 0),
                columnBits(first, last, 64)};
        return true;
    }

    int width_ = 0, height_ = 0;
    std::vector<Row> rows_;
    bool empty_ = true;
};

}  // namespace sk
