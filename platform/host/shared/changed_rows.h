#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace sk {

// The rows of the screen that differ from the picture last presented, so that a host enlarges
// and sends only those (the menu then costs nothing, a round a few rows). It looks only at rows
// the machine wrote since the last time, and keeps a copy of what it presented to tell a row
// written with the same pixels from one that changed.
class ChangedRows {
  public:
    // Marks the rows of `screen` that changed since the last call (every row on the first call,
    // after a mode change and after forget()), and takes them as presented. Returns how many.
    int take(const Screen& screen);
    // Whether row y is one of those the last take() found.
    bool changed(int y) const { return changed_[static_cast<std::size_t>(y)] != 0; }
    // Adds rows first..last (clipped to the screen) to those the last take() found: the host
    // paints something of its own there, such as the text cursor.
    void add(int first, int last);
    // The next take() finds every row (the window lost its picture).
    void forget() { everything_ = true; }

  private:
    std::vector<std::uint8_t> shown_;
    std::vector<std::uint8_t> changed_;
    ScreenMode mode_ = ScreenMode::Text;
    std::uint64_t version_ = 0;
    bool everything_ = true;
};

}  // namespace sk
