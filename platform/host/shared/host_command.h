#pragma once

namespace sk {

// What a host does itself with a key, instead of passing it to the game: every host that plays
// for a person knows the same commands (F11 and Alt+Enter, F12, Pause, F9 and F10).
enum class HostCommand { None, ToggleFullscreen, Screenshot, Pause, VolumeDown, VolumeUp };

}  // namespace sk
