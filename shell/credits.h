#pragma once

#include "arena/game_state.h"
#include "platform/machine.h"

namespace sk {

// The credits with their jingles; Enter goes on to quit.
NextScreen showCredits(Machine& machine, const SharedState& shared);

}  // namespace sk
