#pragma once

#include "platform/host/shared/wall_clock.h"

struct SDL_Window;

namespace sk {

// What the window system sends, keys and changes to the window, read into SDL's queue. SDL
// reads its connection over and over whenever it is asked, some twenty system calls a frame when
// nothing happens; on X this asks the connection once, and has SDL read it only when something
// came, and now and then for what SDL looks at on its own (controllers plugged in). Where the
// window is not on X, and while a game controller is open (SDL reads controllers only while it
// waits itself), SDL is asked every time, as it would be without this.
class WindowEvents {
  public:
    explicit WindowEvents(SDL_Window* window);

    // Waits until the window system has sent something or `timeoutMs` milliseconds have passed,
    // and has SDL read what came. Returns whether SDL's queue holds events.
    bool wait(int timeoutMs, bool controllersOpen);
    // Has SDL read what came, at once.
    void read(bool controllersOpen);

  private:
    // Whether nothing came within `timeoutMs`.
    bool quiet(int timeoutMs) const;
    void readAll();

    void* display_ = nullptr;  // the X connection, when the window is on X
    int connection_ = -1;      // its socket
    WallTime nextReadAnyway_{};
};

}  // namespace sk
