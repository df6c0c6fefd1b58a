#pragma once

#include <SDL.h>

namespace sk::test {

// Plugs SDL's virtual game controller in, with every button and axis SDL knows, its buttons in
// SDL's order; returns its device index, or -1 (SDL_GetError says why).
inline int attachVirtualController(const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace sk::test
