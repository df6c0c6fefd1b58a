#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/host.h"
#include "platform/host/shared/picture_layout.h"
#include "platform/host/shared/sound_settings.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace sk {

// How the player wants the window.
struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;   // N x 320 x 240 asked for (reduced to fit the desktop); 0: see `size`
    PixelSize size;  // 0 x 0: the largest whole multiple of 320 x 240 that fits the desktop well
    bool integerScaling = false;
    bool pauseOnFocusLoss = true;  // losing the keyboard pauses the game
    bool spacePauses = false;      // Space pauses as Pause does (a run watched, not played)
    SoundSettings sound;
    // What F12 does with the screen: the program keeps it as pictures (none: F12 keeps nothing).
    std::function<void(const Screen&)> saveScreenshot;
    std::vector<std::uint32_t> icon;  // a square of 0xAARRGGBB pixels; empty: none
    // When the display is lost, what the program does before it ends at once, without the
    // window: it returns the exit code (sdl_lost_display.h).
    std::function<int()> lastWords;
};

// How the player left the window, for the settings to remember: fullscreen or not, the size the
// window was given while playing (unchanged from WindowOptions::size when it was not), and the
// volume.
struct WindowState {
    bool fullscreen = false;
    PixelSize windowedSize;
    int volume = Volume::kFull;
};

// No display to open a window on; the message suggests --headless.
class NoDisplay : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The windowed host: an SDL window with sharp 4:3 scaling, the keyboard, and the speaker's sound
// on the sound device. It follows `speaker` from now on. Throws NoDisplay when no window can be
// opened. `state` follows the window until the host is gone. The header keeps SDL out of
// everything that includes it.
std::unique_ptr<Host> makeSdlHost(const WindowOptions& options, Speaker& speaker,
                                  WindowState& state);

}  // namespace sk
