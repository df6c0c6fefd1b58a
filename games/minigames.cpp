#include "games/minigames.h"

namespace sk {

FrameRoutine frameRoutineFor(float currentGame, MinigameValues& values) {
    (void)currentGame;
    (void)values;
    return [](Round&) { return RoundStatus::Playing; };
}

}  // namespace sk
