#pragma once

#include "arena/round.h"

namespace sk {

// The bullets' heights. The arena's set-up does not clear them, so a round starts with what the
// last one left; the first update replaces them all.
struct BulletTsunamiValues {
    float bullet1Y = 0;
    float bullet2Y = 0;
    float bullet3Y = 0;
    float bullet4Y = 0;
};

// "Zazada Deveraz": four bullets fly in from the right at random heights; the first that touches
// the figure ends the round, whose score is the time survived. Runs as the last step of every
// update.
RoundStatus bulletTsunamiFrame(Round& round, BulletTsunamiValues& own);

}  // namespace sk
