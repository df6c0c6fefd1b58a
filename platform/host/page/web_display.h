#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/shared/changed_rows.h"
#include "platform/host/shared/picture_layout.h"
#include "platform/host/shared/picture_notes.h"
#include "platform/host/shared/sharp_scaler.h"
#include "platform/screen.h"

namespace sk {

// The page's canvas: the picture 4:3 as large as the monitor allows, made in device pixels as
// the window's sharp scaling makes it (whole-number enlargement, then a smooth reduction, or
// whole numbers only when the player chose so), so that the browser shows it pixel for pixel.
// Only the picture rows that changed since the last picture are made and drawn again.
class WebDisplay {
  public:
    // Shows the screen, with the text cursor when `withCursor` and `notes` over it (they
    // changed on `notesChanged`).
    void show(const Screen& screen, bool withCursor, const PictureNotes& notes,
              RowSpan notesChanged);
    // The page lost its picture (a new size, a hidden tab): the next show() measures the page
    // again and draws it all.
    void redraw() {
        changed_.forget();
        page_.reset();
    }
    // Offers the screen as PNG downloads, without the cursor, as the window's F12 writes it:
    // at its own resolution, and 4:3 with square pixels beside it.
    void saveScreenshot(const Screen& screen);

  private:
    // What the picture's layout takes from the page, asked only after a change: asking costs
    // the page a layout.
    struct PageSize {
        PixelSize monitor;
        double ratio;
        bool wholeNumbersOnly;
    };
    // Picture rows first..end-1, drawn again.
    struct Band {
        int first, end;
    };

    std::vector<std::uint32_t> screenPixels_;   // the screen as the canvas takes it
    std::vector<std::uint32_t> picturePixels_;  // the picture in device pixels
    ChangedRows changed_;
    SharpScaler scaler_;
    std::optional<PageSize> page_;
    PictureLayout layout_;
    std::vector<Band> bands_;
};

}  // namespace sk
