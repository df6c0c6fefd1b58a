#pragma once

#include "platform/host/shared/picture_layout.h"

namespace sk {

// What a window manager puts around a window (its title bar, its borders), in pixels.
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The largest scale from 1 to `asked` whose window of scale x 320 x 240, framed by `frame`,
// fits in `usable`, the desktop less its panels (at least 1, even if that does not fit).
int scaleThatFits(int asked, PixelSize usable, WindowFrame frame);

}  // namespace sk
