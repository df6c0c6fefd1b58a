#pragma once

#include "arena/round.h"

namespace sk {

// Minigame 4's value that the arena does not hold: the points of the latest shot on the bar.
struct ReraverValues {
    float lastShotPoints = 0;
};

// One update of minigame 4, "Reraver": five shots at a target bar, each scored by the height it
// was fired at. Runs the round end once five shots have scored.
RoundStatus reraverFrame(Round& round, ReraverValues& own);

}  // namespace sk
