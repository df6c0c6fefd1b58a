#pragma once

#include <SDL_keyboard.h>

#include <optional>

#include "platform/host/shared/host_command.h"
#include "platform/host/shared/key_input.h"

namespace sk {

// F11 and Alt+Enter toggle fullscreen, F12 takes a screenshot, Pause pauses, F9 and F10 turn
// the volume down and up (the game reads none of these keys).
HostCommand hostCommandFor(const SDL_Keysym& key);

// The named key a press means to the game; empty for keys that type text (or nothing). The
// keypad's arrows count as arrows when Num Lock is off, as on a PC.
std::optional<NamedKey> namedKeyFor(const SDL_Keysym& key);

// Shift, Ctrl, Alt and the like: they change what other keys type but are no keys of their own.
bool isModifier(const SDL_Keysym& key);

}  // namespace sk
