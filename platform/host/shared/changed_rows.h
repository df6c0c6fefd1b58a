#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/shared/frame_pixels.h"
#include "platform/screen.h"

namespace sk {

// The rows of the picture that differ from the one last presented, so that a host enlarges
// and sends only those (the menu then costs nothing, a round a few rows). It looks only at rows
// the machine wrote since the last time, and keeps a copy of what it presented to tell a row
// written with the same pixels from one that changed. The text cursor the host draws counts
// too: where it blinks or moves, its rows change.
class ChangedRows {
  public:
    // Marks the rows of `screen` that changed since the last call (every row on the first call,
    // after a mode change and after forget()), with the rows the cursor leaves and covers when
    // it changes (`withCursor`: it is lit), and takes them as presented. Returns how many.
    int take(const Screen& screen, bool withCursor);
    // Whether row y is one of those the last take() found.
    bool changed(int y) const { return changed_[static_cast<std::size_t>(y)] != 0; }
    // Adds rows first..last (clipped to the screen) to those the last take() found: the host
    // paints something of its own there, such as the text cursor.
    void add(int first, int last);
    // The next take() finds every row (the window lost its picture).
    void forget() { everything_ = true; }
    // The rows the last take() found never reached the picture (the window's image could not be
    // had): the next take() finds them again, with those that change meanwhile.
    void notShown() { keepChanged_ = true; }

  private:
    // Where the text cursor was drawn.
    struct ShownCursor {
        bool lit = false;
        RowSpan rows{0, -1};
        int column = 0, colour = 0;
        bool operator==(const ShownCursor& other) const;
    };
    int takeScreen(const Screen& screen);
    // Marks the cursor's rows when it changed; returns whether it did.
    bool takeCursor(const Screen& screen, bool withCursor);

    std::vector<std::uint8_t> shown_;
    std::vector<std::uint8_t> changed_;
    ScreenMode mode_ = ScreenMode::Text;
    std::uint64_t version_ = 0;
    bool everything_ = true;
    bool keepChanged_ = false;
    ShownCursor cursor_;
};

}  // namespace sk
