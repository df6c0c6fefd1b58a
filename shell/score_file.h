#pragma once

#include "platform/machine.h"
#include "shell/startup.h"
#include "state/shared_state.h"

namespace sk {

// Reads the eight best scores from the score file; a missing file gives eight zeros.
void loadScores(Machine& machine, SharedState& shared, ShellState& shell);
// Writes the eight best scores to the score file as one line.
void saveScores(Machine& machine, const SharedState& shared, const ShellState& shell);

}  // namespace sk
