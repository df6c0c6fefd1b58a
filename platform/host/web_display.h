#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/shared/changed_rows.h"
#include "platform/host/shared/picture_layout.h"
#include "platform/screen.h"

namespace sk {

// The page's canvas: the picture 4:3, enlarged by whole numbers and then at most smoothly
// reduced to the monitor's size in device pixels, centred on its black. Only the rows that
// changed since the last picture are handed to the page and drawn again.
class WebDisplay {
  public:
    // Shows the screen, with the text cursor when `withCursor`.
    void show(const Screen& screen, bool withCursor);
    // The page lost its picture (a new size, a hidden tab): the next show() draws it all.
    void redraw() { changed_.forget(); }
    // Offers the screen at its own resolution as a PNG download, without the cursor.
    void saveScreenshot(const Screen& screen);

  private:
    // Paints rows first..last of the screen into frame_ as the canvas takes them: 8 bits a
    // channel, red first.
    void paint(const Screen& screen, bool withCursor, int first, int last);

    std::vector<std::uint32_t> frame_;
    ChangedRows changed_;
    PixelSize canvas_;
};

}  // namespace sk
