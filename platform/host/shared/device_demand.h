#pragma once

#include <optional>

#include "platform/machine_time.h"

namespace sk {

// Whether the sound device should be open. An open device keeps a thread waking every buffer
// even while nothing sounds, so it opens at the first sound and closes once the speaker has been
// silent for kIdleBeforeClose and the device's queue has played out. Silence is never lost by
// this: a device opened anew starts its queue with a buffer of silence, as after a stall.
class DeviceDemand {
  public:
    static constexpr MachineTime kIdleBeforeClose = kSecond;

    // `sounding`: the sound up to machine time `now` is not all silence, or a tone is still to
    // come; `drained`: the device's queue has played out (true while it is closed).
    bool wanted(MachineTime now, bool sounding, bool drained);

  private:
    std::optional<MachineTime> lastSound_;
};

}  // namespace sk
