#pragma once

#include <cstdint>
#include <string>

namespace sk {

// What a key can do to a round's play: thrust, nudge, shoot. Every other key does nothing to it
// (sound and speed change what is heard and how many passes make an update, not the updates).
// A round keeps the controls that changed its play as a string of these letters, in the order
// the arena acted on them; a press that changed nothing (a shot with none free, a thrust with no
// ammunition, a nudge that sets the drift it finds) is none.
enum class Control : char {
    ThrustUp = 'U',
    ThrustDown = 'D',
    NudgeLeft = 'L',
    NudgeRight = 'R',
    Shot = 'F',
};

// What a round played from and came to besides its minigame, level and score: where the random
// sequence stood at its set-up (which holds the clock it was seeded from and every number drawn
// before) and at its end (every number it drew), and the controls that changed its play.
struct RoundPlay {
    std::uint64_t randomAtSetUp = 0;
    std::uint64_t randomAtEnd = 0;
    std::string controls;
};

}  // namespace sk
