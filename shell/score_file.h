#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/machine.h"
#include "shell/startup.h"
#include "state/shared_state.h"

namespace sk {

// Reads the eight best scores from the score file; a missing file gives eight zeros.
void loadScores(Machine& machine, SharedState& shared, ShellState& shell);

// Writes the eight best scores to the score file as one line. When another program has saved
// the file since this one loaded it, its changes are kept: a score only this run changed (a new
// best, or a reset with r) is this run's, one only the other changed is the other's, and where
// both changed it the better one stays.
void saveScores(Machine& machine, const SharedState& shared, const ShellState& shell);

// The scores to save: `loaded` as read at start-up, `ours` now, `present` what the file holds
// at the moment of saving (nothing when it is missing or unreadable). Entries 1 to 8.
std::vector<float> mergedScores(const std::array<float, 9>& loaded,
                                const std::array<float, 9>& ours,
                                const std::optional<std::vector<float>>& present);

}  // namespace sk
