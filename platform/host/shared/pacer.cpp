#include "platform/host/shared/pacer.h"

namespace sk {

WallTime Pacer::dueAt(MachineTime machine, WallTime wall) {
    const WallTime due = origin_ + WallTime(machine);
    if (started_ && wall - due <= kStallLag) return due;
    started_ = true;
    origin_ = wall - WallTime(machine);
    return wall;
}

}  // namespace sk
