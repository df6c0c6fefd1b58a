#pragma once

#include <cstdint>

#include "arena/round.h"

namespace sk {

// Minigame 3's values that the round set-up leaves alone: the missiles' heights, which each
// missile's entry sets afresh, and this update's wander rolls.
struct MissileDemandValues {
    float missile1Y = 0;
    float missile2Y = 0;
    std::int16_t missile1Roll = 0;
    std::int16_t missile2Roll = 0;
};

// One update of minigame 3, "Zoriraz Evazod": two missiles wander in from the right and shots
// knock them back. Runs the round end once a missile has passed x 10.
RoundStatus missileDemandFrame(Round& round, MissileDemandValues& own);

}  // namespace sk
