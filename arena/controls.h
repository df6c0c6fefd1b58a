#pragma once

#include "arena/arena_state.h"
#include "arena/round.h"

namespace sk {

// What a key read in a pass asks of the arena beyond its requests.
enum class KeyOutcome { Stay, LeaveForMenu, Credits, Quit };

// Turns the key read in this pass into a request or an action.
KeyOutcome actOnKey(Round& round, const std::string& key);

// Acts on the pending requests: thrusts, nudges and fire.
void actOnRequests(Round& round);

// While the ammunition is used up, no press can reach the value that fires or thrusts.
void lockEmptyAmmunition(Round& round);

// Draws the shots in flight and frees those that reached the right wall.
void drawShots(Round& round);

// One update's movement of the figure and the shots.
void moveFigureVertically(ArenaState& arena);
void moveShots(ArenaState& arena);
void bounceAndRefill(Round& round);
void drift(ArenaState& arena);

}  // namespace sk
