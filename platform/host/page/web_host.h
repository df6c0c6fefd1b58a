#pragma once

#include <memory>

#include "platform/host.h"
#include "platform/host/shared/sound_settings.h"
#include "platform/speaker.h"

namespace sk {

// The browser's host: the page's canvas, the keyboard (and the page's touch buttons, which type
// through it), and the speaker's sound through Web Audio, with machine time paced to the wall
// clock by yielding to the browser. It follows `speaker` from now on, through the speaker and at
// the volume of `sound`. Throws PowerOff when the page switches the machine off (to load other
// best scores).
std::unique_ptr<Host> makeWebHost(Speaker& speaker, const SoundSettings& sound);

}  // namespace sk
