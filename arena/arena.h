#pragma once

#include "arena/game_state.h"
#include "arena/round.h"
#include "platform/machine.h"

namespace sk {

// Sets up a round of minigame `currentGame` at `level` and runs the arena's frame loop until the
// round is left: Menu after the round end or the k key, Credits on c, Quit on Esc.
NextScreen runArena(Machine& machine, SharedState& shared, ArenaState& arena,
                    const FrameRoutine& frameRoutine);

}  // namespace sk
