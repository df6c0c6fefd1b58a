/*
 * Keeps a copy of the pixels last taken and one flag per row, set where the screen now differs.
 * The pixel pass must run before the cursor pass, because it sizes and clears the flags that the
 * cursor pass adds to. The flags stay readable until the next take, and can be carried into it
 * when the picture was never shown.
 */
#include "platform/host/shared/changed_rows.h"

#include <algorithm>
#include <cstring>

namespace sk {

int ChangedRows::take(const Screen& screen, bool withCursor) {
    const int count = takeScreen(screen);
    // Cursor rows may already be flagged for their pixels, so the flags are counted afresh instead
    // of adding to the count.
    if (!takeCursor(screen, withCursor)) return count;
    return static_cast<int>(std::count(changed_.begin(), changed_.end(), 1));
}

bool ChangedRows::ShownCursor::operator==(const ShownCursor& other) const {
    // Two unlit cursors are equal wherever they stand, so moving the cursor while it is dark marks
    // nothing.
    if (lit != other.lit) return false;
    return !lit ||
           (rows.first == other.rows.first && column == other.column && colour == other.colour);
}

bool ChangedRows::takeCursor(const Screen& screen, bool withCursor) {
    ShownCursor now;
    now.lit = withCursor && screen.mode() == ScreenMode::Text;
    if (now.lit) {
        now.rows = cursorRows(screen);
        now.column = screen.cursorColumn;
        now.colour = screen.foreground;
    }
    if (now == cursor_) return false;
    // The rows it covered show the screen again, and the rows it covers now show it.
    if (cursor_.lit) add(cursor_.rows.first, cursor_.rows.last);
    if (now.lit) add(now.rows.first, now.rows.last);
    cursor_ = now;
    return true;
}

int ChangedRows::takeScreen(const Screen& screen) {
    const std::size_t width = static_cast<std::size_t>(screen.width());
    const auto height = static_cast<std::size_t>(screen.height());
    if (screen.mode() != mode_ || shown_.size() != width * height) {
        mode_ = screen.mode();
        shown_.assign(width * height, 0);
        everything_ = true;
    }
    // Old flags survive only at an unchanged height, and for one call, since the request is
    // cleared here.
    const bool kept = keepChanged_ && changed_.size() == height;
    keepChanged_ = false;
    if (!kept) changed_.assign(height, 0);
    int count = kept ? static_cast<int>(std::count(changed_.begin(), changed_.end(), 1)) : 0;
    if (!everything_ && screen.version() == version_) return count;
    const std::uint8_t* pixels = screen.pixels().data();
    for (std::size_t y = 0; y < height; ++y) {
        if (!everything_ && !screen.rowWrittenSince(static_cast<int>(y), version_)) continue;
        const std::uint8_t* row = pixels + y * width;
        std::uint8_t* shown = shown_.data() + y * width;
        if (!everything_ && std::memcmp(row, shown, width) == 0) continue;
        std::memcpy(shown, row, width);
        // A row carried over is already in the count and must not be counted twice.
        if (changed_[y] == 0) ++count;
        changed_[y] = 1;
    }
    version_ = screen.version();
    everything_ = false;
    return count;
}

void ChangedRows::add(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(changed_.size()) - 1);
    for (int y = first; y <= last; ++y) changed_[static_cast<std::size_t>(y)] = 1;
}

}  // namespace sk
