#pragma once

struct SDL_Window;

namespace sk {

// Whether a window manager looks after the window. Without one (a bare X server, a kiosk),
// nothing answers a request for fullscreen and the window has to cover the display itself.
bool hasWindowManager(SDL_Window* window);

}  // namespace sk
