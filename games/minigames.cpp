#include "games/minigames.h"

#include "games/bullet_pong.h"
#include "games/matress_hopping.h"
#include "platform/numbers.h"

namespace sk {

FrameRoutine frameRoutineFor(float currentGame, MinigameValues& values) {
    // Only a whole number names a minigame.
    const int game = currentGame == floorOf(currentGame) ? roundHalfEven(currentGame) : 0;
    switch (game) {
        case 1:
            return matressHoppingFrame;
        case 2:
            return [&own = values.bulletTsunami](Round& round) {
                return bulletTsunamiFrame(round, own);
            };
        case 3:
            return [&own = values.missileDemand](Round& round) {
                return missileDemandFrame(round, own);
            };
        case 4:
            return [&own = values.reraver](Round& round) { return reraverFrame(round, own); };
        case 5:
            return [&own = values.lanternBlast](Round& round) {
                return lanternBlastFrame(round, own);
            };
        case 6:
            return bulletPongFrame;
        case 7:
            return [&own = values.bounceForMeBaby](Round& round) {
                return bounceForMeBabyFrame(round, own);
            };
        case 8:
            return [&own = values.gotCheese](Round& round) { return gotCheeseFrame(round, own); };
        default:
            return [](Round&) { return RoundStatus::Playing; };
    }
}

}  // namespace sk
