/*
 * Sorts one SDL key press by functions that keep no state: into a modifier, a command for the
 * host, or a named key for the game. SdlHost::keyDown drops modifiers first, then gives the loop
 * the command, and asks for the named key only if the loop lets the press through. Commands and
 * named keys go by key code, modifiers by scancode.
 */
#include "platform/host/window/sdl_keys.h"

namespace sk {

namespace {

bool isEnter(SDL_Keycode code) {
    return code == SDLK_RETURN || code == SDLK_KP_ENTER;
}

// Only the straight directions have names: keypad 5 and the diagonals 7, 9, 1 and 3 give none.
std::optional<NamedKey> keypadArrow(SDL_Keycode code) {
    switch (code) {
        case SDLK_KP_8:
            return NamedKey::Up;
        case SDLK_KP_2:
            return NamedKey::Down;
        case SDLK_KP_4:
            return NamedKey::Left;
        case SDLK_KP_6:
            return NamedKey::Right;
        default:
            return std::nullopt;
    }
}

}  // namespace

HostCommand hostCommandFor(const SDL_Keysym& key) {
    if (key.sym == SDLK_F11 || (isEnter(key.sym) && (key.mod & KMOD_ALT))) {
        return HostCommand::ToggleFullscreen;
    }
    if (key.sym == SDLK_F12) return HostCommand::Screenshot;
    if (key.sym == SDLK_PAUSE) return HostCommand::Pause;
    if (key.sym == SDLK_F9) return HostCommand::VolumeDown;
    if (key.sym == SDLK_F10) return HostCommand::VolumeUp;
    return HostCommand::None;
}

std::optional<NamedKey> namedKeyFor(const SDL_Keysym& key) {
    if (isEnter(key.sym)) return NamedKey::Enter;
    switch (key.sym) {
        case SDLK_ESCAPE:
            return NamedKey::Escape;
        case SDLK_BACKSPACE:
            return NamedKey::Backspace;
        case SDLK_TAB:
            return NamedKey::Tab;
        case SDLK_UP:
            return NamedKey::Up;
        case SDLK_DOWN:
            return NamedKey::Down;
        case SDLK_LEFT:
            return NamedKey::Left;
        case SDLK_RIGHT:
            return NamedKey::Right;
        default:
            break;
    }
    // With Num Lock on, keypad 8 is a digit and stays unnamed, to arrive as text; with it off, the
    // same key is Up. Keypad Enter was settled above, whatever Num Lock says.
    if (key.mod & KMOD_NUM) return std::nullopt;
    return keypadArrow(key.sym);
}

bool isModifier(const SDL_Keysym& key) {
    switch (key.scancode) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_MODE:
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

}  // namespace sk
