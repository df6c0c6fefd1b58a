/*
 * Stores the wall time that stands for machine time zero; being up to 150 ms late keeps it, so the
 * machine can catch up.
 */
#include "platform/host/shared/pacer.h"

#include <algorithm>

namespace sk {

WallTime Pacer::dueAt(MachineTime machine, WallTime wall) {
    const WallTime due = origin_ + WallTime(machine);
    if (started_ && wall - due <= kStallLag) return due;
    started_ = true;
    origin_ = wall - WallTime(machine);
    return wall;
}

MachineTime Pacer::dueBy(WallTime wall, MachineTime machine) const {
    if (!started_) return machine;
    return std::min(machine, (wall - origin_).count());
}

}  // namespace sk
