#include "platform/host/page/web_keys.h"

#include <array>
#include <utility>

namespace sk {

namespace {

// The key values of the named keys; the keypad's arrows give these too when Num Lock is off.
constexpr std::array<std::pair<std::string_view, NamedKey>, 8> kNamedKeys{{
    {"Enter", NamedKey::Enter},
    {"Escape", NamedKey::Escape},
    {"Backspace", NamedKey::Backspace},
    {"Tab", NamedKey::Tab},
    {"ArrowUp", NamedKey::Up},
    {"ArrowDown", NamedKey::Down},
    {"ArrowLeft", NamedKey::Left},
    {"ArrowRight", NamedKey::Right},
}};

// Keys the page scrolls or jumps with, which the game has no use for.
constexpr std::array<std::string_view, 4> kScrollKeys{"PageUp", "PageDown", "Home", "End"};

std::optional<NamedKey> namedKey(std::string_view key) {
    for (const auto& [name, named] : kNamedKeys) {
        if (key == name) return named;
    }
    return std::nullopt;
}

HostCommand commandFor(std::string_view key, bool alt) {
    if (key == "F11" || (key == "Enter" && alt)) return HostCommand::ToggleFullscreen;
    if (key == "F12") return HostCommand::Screenshot;
    if (key == "Pause") return HostCommand::Pause;
    if (key == "F9") return HostCommand::VolumeDown;
    if (key == "F10") return HostCommand::VolumeUp;
    return HostCommand::None;
}

}  // namespace

PageKey pageKeyFor(std::string_view key, std::string_view code, bool ctrl, bool alt, bool meta) {
    PageKey result;
    if (ctrl || meta) return result;
    result.command = commandFor(key, alt);
    if (result.command != HostCommand::None) {
        result.forGame = true;
        return result;
    }
    // Alt with a letter opens the browser's menus; the game reads no Alt keys.
    if (alt) return result;
    result.named = namedKey(key);
    if (!result.named && key.size() == 1 && key[0] >= ' ' && key[0] <= '~')
        result.text.assign(1, key[0]);
    result.forGame = result.named || !result.text.empty();
    for (const auto scroll : kScrollKeys) result.keptFromPage |= key == scroll;
    result.keptFromPage |= result.forGame || code == "Space";
    return result;
}

}  // namespace sk
