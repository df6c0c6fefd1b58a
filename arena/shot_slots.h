#pragma once

#include <array>
#include <string>

#include "arena/arena_state.h"

namespace sk {

// One of the figure's two shot slots, seen through the arena's own values, so that a minigame
// can test and free both slots with the same code.
struct ShotSlot {
    std::string& state;
    float& x;
    float& y;
};

// A slot's states as the arena spells them: free, or in flight.
inline const std::string kShotFree = "F";
inline const std::string kShotInFlight = "N";

// Both slots, slot 1 first: the order in which every minigame tests them.
inline std::array<ShotSlot, 2> shotSlotsOf(ArenaState& arena) {
    return {{{arena.shot1State, arena.shot1X, arena.shot1Y},
             {arena.shot2State, arena.shot2X, arena.shot2Y}}};
}

// Frees a slot the way the arena does: free, at (0, 0), so that no hit test matches it again.
inline void freeShot(const ShotSlot& slot) {
    slot.state = kShotFree;
    slot.x = 0;
    slot.y = 0;
}

// Where a minigame without shooting keeps both shots: out of sight left of the screen.
inline constexpr float kParkedShotX = -10;

// Both slots in flight at the parked place, so that the arena can never fire and never brings a
// shot onto the field.
inline void parkShots(ArenaState& arena) {
    for (const ShotSlot& shot : shotSlotsOf(arena)) {
        shot.state = kShotInFlight;
        shot.x = kParkedShotX;
    }
}

}  // namespace sk
