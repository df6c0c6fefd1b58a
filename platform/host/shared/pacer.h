#pragma once

#include "platform/host/shared/wall_clock.h"
#include "platform/machine_time.h"

namespace sk {

// Keeps machine time in step with the wall clock: machine time t is due at origin + t. A machine
// that has fallen far behind (a stall, a debugger, a paused window) is not raced back into step:
// the origin moves instead.
class Pacer {
  public:
    // Behind by more than this, the machine is taken to have stalled.
    static constexpr WallTime kStallLag = std::chrono::milliseconds(150);
    // The wall time at which machine time `machine` is due, asked at wall time `wall`. The
    // first call, and any call after a stall, makes `machine` due at `wall`.
    WallTime dueAt(MachineTime machine, WallTime wall);
    // The machine time due at wall time `wall`; at most `machine`, the machine's time now, and
    // `machine` itself before the first call and after a restart.
    MachineTime dueBy(WallTime wall, MachineTime machine) const;
    // Forgets the origin: the next call starts in step again (after the machine was paused).
    void restart() { started_ = false; }

  private:
    bool started_ = false;
    WallTime origin_{};
};

}  // namespace sk
