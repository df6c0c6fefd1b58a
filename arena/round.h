#pragma once

#include <functional>

#include "arena/arena_state.h"
#include "platform/machine.h"
#include "state/shared_state.h"

namespace sk {

// What a minigame's frame routine works on: the machine and the shared and arena state.
struct Round {
    Machine& machine;
    SharedState& shared;
    ArenaState& arena;

    // A tone, made only while sound is on.
    void tone(float frequency, float duration) const {
        if (shared.soundOn()) machine.tone(frequency, duration);
    }
};

// Whether the round goes on after an update, or the frame routine has run the round end.
enum class RoundStatus { Playing, Over };

// A minigame's per-update routine, called as the last step of every update.
using FrameRoutine = std::function<RoundStatus(Round&)>;

}  // namespace sk
