#pragma once

#include <functional>

#include "arena/arena_state.h"
#include "platform/machine.h"
#include "state/minigame_count.h"
#include "state/shared_state.h"

namespace sk {

// What the arena must know of a minigame, whichever minigame a round plays.
struct MinigameRules {
    float startingScore = 0;  // its entry of roundScores after every round's set-up
    bool thrusts = true;      // whether the up and down keys thrust in its rounds
};

// Every minigame's rules; entry 0 holds those of the bare arena.
using ArenaRules = PerMinigame<MinigameRules>;

// What a minigame's frame routine works on: the machine and the shared and arena state, with
// the rules of every minigame.
struct Round {
    Machine& machine;
    SharedState& shared;
    ArenaState& arena;
    const ArenaRules& rules;

    // The rules of the minigame this round plays.
    const MinigameRules& gameRules() const { return rules[minigameNumber(shared.currentGame)]; }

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
