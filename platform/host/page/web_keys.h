#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/shared/host_command.h"
#include "platform/host/shared/key_input.h"

namespace sk {

// What a browser key press means, from the event's `key` and `code` values and its modifiers.
struct PageKey {
    // False: the browser keeps the key (its own shortcuts, function keys the game has no use for).
    bool forGame = false;
    HostCommand command = HostCommand::None;
    std::optional<NamedKey> named;  // the game's named key
    std::string text;               // or the one printable character it types
    // A key the page would scroll or jump with: kept from the page even when the game ignores it.
    bool keptFromPage = false;
};

// The browser's key values as the PC keyboard gives them to the game: F11 and Alt+Enter toggle
// fullscreen, F12 takes a screenshot, Pause pauses, F9 and F10 turn the volume down and up; Ctrl
// and Cmd combinations stay the browser's.
PageKey pageKeyFor(std::string_view key, std::string_view code, bool ctrl, bool alt, bool meta);

}  // namespace sk
