#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/shared/wall_clock.h"
#include "platform/screen.h"

namespace sk {

// What the page last showed of the screen, so that it shows a picture only when it has changed,
// and at most once a display frame: a change waits at most one frame.
class ShownPicture {
  public:
    // Whether a display frame is due at `wall`.
    bool frameDue(WallTime wall) const { return wall >= nextFrame_; }
    // The cursor to show with the screen at `wall` when the picture is to be shown now; nothing
    // when it is unchanged or no frame is due yet.
    std::optional<bool> toShow(const Screen& screen, WallTime wall);
    // Whether the picture toShow() last found to show differs from the one shown before by
    // more than the cursor's blink.
    bool pictureChanged() const { return pictureChanged_; }
    // The picture was shown with `cursor`; the next frame is due at `nextFrame`.
    void shown(const Screen& screen, bool cursor, WallTime nextFrame);
    // The display lost what it showed (a new size, a lost device): show the next picture anew.
    void redraw() { redraw_ = true; }

  private:
    WallTime nextFrame_{};
    std::uint64_t version_ = 0;
    std::vector<std::uint8_t> pixels_;
    ScreenMode mode_ = ScreenMode::Text;
    bool cursor_ = false;
    bool redraw_ = true;
    bool pictureChanged_ = true;
};

}  // namespace sk
