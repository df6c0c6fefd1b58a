#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/shared/picture_layout.h"
#include "platform/screen.h"

namespace sk {

// The page's canvas: the picture 4:3, enlarged by whole numbers and then at most smoothly
// reduced to the monitor's size in device pixels, centred on its black.
class WebDisplay {
  public:
    // Shows the screen, with the text cursor when `withCursor`.
    void show(const Screen& screen, bool withCursor);
    // Offers the screen at its own resolution as a PNG download, without the cursor.
    void saveScreenshot(const Screen& screen);

  private:
    // Paints the screen into frame_ as the canvas takes it: 8 bits a channel, red first.
    void paint(const Screen& screen, bool withCursor);

    std::vector<std::uint32_t> frame_;
    PixelSize canvas_;
};

}  // namespace sk
