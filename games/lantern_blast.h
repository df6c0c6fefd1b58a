#pragma once

#include "arena/round.h"

namespace sk {

// Minigame 5's values that the arena does not hold: the lanterns' heights, set whenever a
// lantern is placed, and the spark of the latest burst.
struct LanternBlastValues {
    float lantern1Y = 0;
    float lantern2Y = 0;
    float lantern3Y = 0;
    float sparkX = 0;
    float sparkY = 0;
};

// One update of minigame 5, "Zizevad Oraza!": three lanterns to burst before the countdown runs
// out. Runs the round end in the update that shows 1.
RoundStatus lanternBlastFrame(Round& round, LanternBlastValues& own);

}  // namespace sk
