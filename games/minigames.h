#pragma once

#include "arena/round.h"
#include "games/bounce_for_me_baby.h"
#include "games/bullet_tsunami.h"
#include "games/got_cheese.h"
#include "games/lantern_blast.h"
#include "games/missile_demand.h"
#include "games/reraver.h"

namespace sk {

// The minigames' own values that the arena does not hold; they live for the whole run, so what
// a minigame leaves there is still there at its next round.
struct MinigameValues {
    BulletTsunamiValues bulletTsunami;
    BounceForMeBabyValues bounceForMeBaby;
    GotCheeseValues gotCheese;
    MissileDemandValues missileDemand;
    ReraverValues reraver;
    LanternBlastValues lanternBlast;
};

// The frame routine of minigame `currentGame` (1 to 8); a value without a minigame gives a round
// in the bare arena, whose frame routine does nothing.
FrameRoutine frameRoutineFor(float currentGame, MinigameValues& values);

}  // namespace sk
