#pragma once

#include <optional>

#include "arena/arena_state.h"
#include "arena/round.h"
#include "platform/machine.h"
#include "state/next_screen.h"
#include "state/shared_state.h"

namespace sk {

// The round set-up: clears the screen, places the figure, frees the shots, zeroes the round's
// values and draws the fixed figures.
void setUpRound(Round& round);

// The fixed scenery that every pass of the frame loop redraws: the field, the bounce pad, the
// refill box and the figure.
void drawScenery(Machine& machine, const ArenaState& arena);

// One pass of the frame loop: the scenery, an update every speedFactor passes, the shots, one
// key and the requests. Returns the screen to go to when the pass leaves the arena.
std::optional<NextScreen> runPass(Round& round, const FrameRoutine& frameRoutine);

// Sets up a round of minigame `currentGame` at `level` and runs the arena's frame loop until the
// round is left: Menu after the round end or the k key, Credits on c, Quit on Esc.
NextScreen runArena(Machine& machine, SharedState& shared, ArenaState& arena,
                    const ArenaRules& rules, const FrameRoutine& frameRoutine);

}  // namespace sk
