#pragma once

#include "app/options.h"
#include "app/settings.h"
#include "platform/host/window/sdl_host.h"

namespace sk {

// The settings of a windowed session: the file's, with the command line's over them.
Settings sessionSettings(Settings settings, const Options& options);

// The window those settings ask for (the command line's --scale as it was given, for the
// window to fit to the desktop); a game typed from a key script never pauses when the window
// loses the keyboard.
WindowOptions windowOptions(const Settings& settings, const Options& options);

// The settings as the session left them: `atStart` with the window and volume as the player left
// them.
Settings settingsAtEnd(Settings atStart, const WindowState& window);

}  // namespace sk
