#pragma once

#include "state/next_screen.h"
#include "state/shared_state.h"
#include "platform/machine.h"

namespace sk {

// The credits with their jingles; Enter goes on to quit.
NextScreen showCredits(Machine& machine, const SharedState& shared);

}  // namespace sk
