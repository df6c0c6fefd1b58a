#pragma once

#include <string>
#include <vector>

#include "platform/machine_time.h"
#include "platform/screen.h"

namespace sk {

// What the machine shows a host each time its time moves on.
struct HostView {
    MachineTime now;
    const Screen& screen;
    bool keyQueueEmpty;
};

// Where the machine runs: a window with sound, or nothing at all (tests, replays, benchmarks).
class Host {
  public:
    virtual ~Host() = default;

    // Machine time has reached view.now. A window paces machine time to wall time here, shows
    // the screen and pumps its events; it appends the keys typed since the last call. Throws
    // WindowClosed when the player closes the window.
    virtual void timePassed(const HostView& view, std::vector<std::string>& typedKeys) = 0;
};

}  // namespace sk
