#pragma once

#include <optional>
#include <vector>

#include "platform/machine.h"
#include "shell/startup.h"
#include "state/minigame_count.h"
#include "state/shared_state.h"

namespace sk {

// Reads the best scores, one per minigame, from the score file; a missing file gives zeros.
void loadScores(Machine& machine, SharedState& shared, ShellState& shell);

// Writes the best scores to the score file as one line. When another program has saved
// the file since this one loaded it, its changes are kept: a score only this run changed (a new
// best, or a reset with r) is this run's, one only the other changed is the other's, and where
// both changed it the better one stays.
void saveScores(Machine& machine, const SharedState& shared, const ShellState& shell);

// The scores to save: `loaded` as read at start-up and `ours` now, both through a numbers line,
// `present` what the file holds at the moment of saving (nothing when it is missing or
// unreadable).
std::vector<float> mergedScores(const PerMinigame<float>& loaded, const PerMinigame<float>& ours,
                                const std::optional<std::vector<float>>& present);

}  // namespace sk
