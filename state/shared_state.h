#pragma once

#include <cstdint>
#include <string>

#include "state/minigame_count.h"

namespace sk {

// The values that the shell, the arena and the minigames all share.
struct SharedState {
    float soundOff = 0;  // 0 sound on; 10 refused at start-up; 1 switched off with s
    float speedFactor = 0;
    PerMinigame<float> highScores{};
    float menuCursorRow = 0;
    std::int16_t level = 0;
    float currentGame = 0;
    float upDownRequest = 0;  // the menu's pointer moves and the arena's thrusts share it
    std::string lastKey;

    bool soundOn() const { return soundOff == 0; }
};

// What the title screen and the arena's k key both do before opening the menu: the pointer on
// minigame 1 at level 1.
inline void resetMenuChoice(SharedState& shared) {
    shared.menuCursorRow = 6;
    shared.upDownRequest = 0;
    shared.level = 1;
}

}  // namespace sk
