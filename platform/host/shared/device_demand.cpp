/*
 * Notes when sound was last wanted and clears it once silence and queue have both run out.
 */
#include "platform/host/shared/device_demand.h"

namespace sk {

bool DeviceDemand::wanted(MachineTime now, bool sounding, bool drained) {
    if (sounding) lastSound_ = now;
    if (!lastSound_) return false;
    if (!drained || now - *lastSound_ < kIdleBeforeClose) return true;
    lastSound_.reset();
    return false;
}

}  // namespace sk
