#pragma once

#include "arena/round.h"

namespace sk {

// What minigame 7 keeps beside the arena's values: the arena's set-up does not touch it.
struct BounceForMeBabyValues {
    float babyY = 0;  // y of the baby's centre; placed on a round's first update
};

// One update of minigame 7, "Dareze zod uv Odaz": a sinking baby kept off the floor and the
// ceiling by shots. Runs the burst and the round end when the baby touches one of them.
RoundStatus bounceForMeBabyFrame(Round& round, BounceForMeBabyValues& own);

}  // namespace sk
