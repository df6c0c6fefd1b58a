/*
 * Lowers the asked scale one at a time until the framed window fits both ways or the scale is 1.
 */
#include "platform/host/shared/window_fit.h"

namespace sk {

int scaleThatFits(int asked, PixelSize usable, WindowFrame frame) {
    const int width = usable.width - frame.left - frame.right;
    const int height = usable.height - frame.top - frame.bottom;
    int scale = asked;
    while (scale > 1 && (scale * kBaseWindow.width > width || scale * kBaseWindow.height > height))
        --scale;
    return scale;
}

}  // namespace sk
