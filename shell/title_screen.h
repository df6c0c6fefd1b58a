#pragma once

#include "platform/machine.h"
#include "state/next_screen.h"
#include "state/shared_state.h"

namespace sk {

// The title screen with the controls, the plot and the tune; Enter opens the menu on minigame 1
// at level 1.
NextScreen showTitle(Machine& machine, SharedState& shared);

}  // namespace sk
