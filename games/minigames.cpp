/*
 * Picks a table entry by game number and binds it to the run's values.
 */
#include "games/minigames.h"

namespace sk {

FrameRoutine frameRoutineFor(float currentGame, MinigameValues& values) {
    return kMinigames[static_cast<std::size_t>(minigameNumber(currentGame))].frameRoutine(values);
}

}  // namespace sk
