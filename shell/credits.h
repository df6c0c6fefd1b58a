#pragma once

#include "platform/machine.h"
#include "state/next_screen.h"
#include "state/shared_state.h"

namespace sk {

// The credits with their jingles; Enter goes on to quit.
NextScreen showCredits(Machine& machine, const SharedState& shared);

}  // namespace sk
