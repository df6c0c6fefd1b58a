#pragma once

#include "platform/machine.h"
#include "state/next_screen.h"
#include "state/shared_state.h"

namespace sk {

// The minigame-selection menu: the eight minigames with their best scores, the pointer and the
// level. Returns Arena when Enter starts the minigame beside the pointer, Quit on Esc.
NextScreen runMenu(Machine& machine, SharedState& shared);

}  // namespace sk
