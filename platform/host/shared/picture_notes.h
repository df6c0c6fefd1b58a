#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/shared/frame_pixels.h"
#include "platform/host/shared/wall_clock.h"
#include "platform/screen.h"

namespace sk {

// What a host writes over the picture it shows, in the top right corner: PAUSED while the game is
// paused, and the volume for a moment after it changed, white on black in the screen's own font.
// They go over the host's copy of the picture only, never into the machine's screen, so that
// screenshots, recordings and runs never hold them.
class PictureNotes {
  public:
    static constexpr WallTime kVolumeShown = std::chrono::milliseconds(1500);

    void setPaused(bool paused) { paused_ = paused; }
    // The volume changed at wall time `now`; `label` is what to say, such as "volume 60%".
    void volumeChanged(const std::string& label, WallTime now);

    // Whether the notes stay as they are after `now` until they are told otherwise: no volume
    // is shown that will go by itself.
    bool settled(WallTime now) const { return now >= volumeUntil_; }
    // Moves on to wall time `now` on a screen of `mode`: returns the rows of the picture where
    // the notes changed since the last call (they came, went or say something else), to be
    // shown again; first > last when none did.
    RowSpan take(WallTime now, const ModeGeometry& mode);
    // Writes the notes, as the last take() found them, over row y of the picture (0xAARRGGBB, a
    // pixel a pixel of the screen).
    void paintRow(int y, std::uint32_t* row) const;
    // The same notes for a window's title at wall time `now`: `name`, "(paused)" while paused,
    // and the volume while the corner shows it, such as "Skordavane (paused) - volume 60%".
    std::string title(std::string_view name, WallTime now) const;

  private:
    // Where the notes lie on the screen, and what they say.
    struct Box {
        std::vector<std::string> lines;
        int x = 0, y = 0, width = 0, height = 0, glyphHeight = 8;
        bool operator==(const Box&) const = default;
    };
    Box boxAt(WallTime now, const ModeGeometry& mode) const;

    bool paused_ = false;
    std::string volume_;  // the label, as the title says it
    WallTime volumeUntil_{};
    Box shown_;
};

}  // namespace sk
