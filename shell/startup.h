#pragma once

#include <string>

#include "platform/machine.h"
#include "state/minigame_count.h"
#include "state/shared_state.h"

namespace sk {

// The start-up values that only the shell uses.
struct ShellState {
    std::string soundAnswer;
    float calibrationCount = 0;
    std::string scoreFileName;
    // The best scores as the file held them at start-up, so that a save can tell which ones
    // another program has changed since.
    PerMinigame<float> loadedScores{};
    bool createScoreFolders = false;  // the save makes the file's missing folders first
};

// How start-up ended: the speed was measured, or the player pressed Esc during the measurement.
enum class StartupResult { Calibrated, Escaped };

// Asks whether sound is wanted, then counts passes of the measuring loop for one second and sets
// the speed factor from the count.
StartupResult runStartup(Machine& machine, SharedState& shared, ShellState& shell);

}  // namespace sk
