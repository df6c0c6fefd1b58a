#pragma once

#include <optional>
#include <string>

#include "state/minigame_count.h"

namespace sk {

// What a round end decided: the score it compared with the best, and whether that beat it.
struct RoundVerdict {
    float score = 0;
    bool beatBest = false;
};

// The arena's globals: the player's figure, its shots and requests, and the round's scores.
struct ArenaState {
    float playerX = 0;
    float playerY = 0;
    std::string bounceDir;
    float bounceSpeed = 0;
    std::string shot1State, shot2State;
    float shot1X = 0, shot1Y = 0, shot2X = 0, shot2Y = 0;
    float ammo = 0;
    float ammoRefill = 0;
    float leftRightRequest = 0;
    float fireRequest = 0;
    float driftLeft = 0;
    float driftRight = 0;
    float passCounter = 0;
    float gameOver = 0;
    float scratchA = 0, scratchB = 0, scratchC = 0, scratchD = 0;
    PerMinigame<float> roundScores{};
    // Not one of the game's values: kept for the run's summary, empty until the round end.
    std::optional<RoundVerdict> verdict;
    // Not one of the game's values either: the controls that changed the play (Control's
    // letters, in order), for the run's fingerprint.
    std::string controls;
};

// The figure's bounce directions as the arena spells them: moving up, moving down.
inline const std::string kBounceUp = "U";
inline const std::string kBounceDown = "D";

}  // namespace sk
