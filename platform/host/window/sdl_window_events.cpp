#include "platform/host/window/sdl_window_events.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef SKORDAVANE_HAVE_X11
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace sk {

namespace {

// SDL reads at least this often, for a controller plugged in: the player sees no delay in that.
constexpr WallTime kReadAnywayEvery = std::chrono::milliseconds(250);

bool queued() {
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

}  // namespace

WindowEvents::WindowEvents(SDL_Window* window) {
#ifdef SKORDAVANE_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display_ = info.info.x11.display;
        connection_ = ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
}

bool WindowEvents::wait(int timeoutMs, bool controllersOpen) {
    if (connection_ < 0 || controllersOpen) return SDL_WaitEventTimeout(nullptr, timeoutMs) != 0;
    if (queued()) return true;
    if (quiet(timeoutMs)) return false;
    readAll();
    return queued();
}

void WindowEvents::read(bool controllersOpen) {
    if (connection_ < 0 || controllersOpen || wallClock() >= nextReadAnyway_ || !quiet(0))
        readAll();
}

void WindowEvents::readAll() {
    SDL_PumpEvents();
    nextReadAnyway_ = wallClock() + kReadAnywayEvery;
}

bool WindowEvents::quiet(int timeoutMs) const {
#ifdef SKORDAVANE_HAVE_X11
    // A reply that SDL waited for may have brought events along into Xlib's own queue. (SDL
    // sends what it asks of the server at once: there is nothing to flush before the wait.)
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return false;
    pollfd connection{connection_, POLLIN, 0};
    // A signal ends the wait early: the host then looks at it.
    return poll(&connection, 1, timeoutMs) <= 0;
#else
    (void)timeoutMs;
    return true;
#endif
}

}  // namespace sk
