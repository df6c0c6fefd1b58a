#pragma once

#include <memory>
#include <stdexcept>

#include "platform/host.h"
#include "platform/host/shared/sound_settings.h"
#include "platform/speaker.h"

namespace sk {

// How the player wants the window.
struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // 0: the largest whole multiple of 320 x 240 that fits the desktop well
    bool integerScaling = false;
    SoundSettings sound;
};

// No display to open a window on; the message suggests --headless.
class NoDisplay : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The windowed host: an SDL window with sharp 4:3 scaling, the keyboard, and the speaker's sound
// on the sound device. It follows `speaker` from now on. Throws NoDisplay when no window can be
// opened. The header keeps SDL out of everything that includes it.
std::unique_ptr<Host> makeSdlHost(const WindowOptions& options, Speaker& speaker);

}  // namespace sk
