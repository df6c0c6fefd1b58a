#pragma once

#include "arena/round.h"

namespace sk {

// One update of minigame 6, "Vidida Duzu": a ball in a three-walled court, with the player's
// shots as the fourth side. Runs the round end when the ball is lost.
RoundStatus bulletPongFrame(Round& round);

}  // namespace sk
