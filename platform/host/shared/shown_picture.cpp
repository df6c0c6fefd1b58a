#include "platform/host/shared/shown_picture.h"

#include "platform/host/shared/frame_pixels.h"

namespace sk {

std::optional<bool> ShownPicture::toShow(const Screen& screen, WallTime wall) {
    const bool cursor = screen.mode() == ScreenMode::Text && cursorLit(wall);
    if (!redraw_ && screen.version() == version_ && cursor == cursor_) return std::nullopt;
    if (wall < nextFrame_) return std::nullopt;
    version_ = screen.version();
    // Screens such as the menu redraw the same picture pass after pass: nothing to show then.
    pictureChanged_ = redraw_ || screen.mode() != mode_ || screen.pixels() != pixels_;
    if (!pictureChanged_ && cursor == cursor_) return std::nullopt;
    return cursor;
}

void ShownPicture::shown(const Screen& screen, bool cursor, WallTime nextFrame) {
    pixels_ = screen.pixels();
    mode_ = screen.mode();
    cursor_ = cursor;
    redraw_ = false;
    nextFrame_ = nextFrame;
}

}  // namespace sk
