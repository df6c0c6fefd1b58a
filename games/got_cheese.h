#pragma once

#include <array>

#include "arena/round.h"

namespace sk {

// What minigame 8 keeps beside the arena's values: the arena's set-up does not touch it, so a
// round starts with the heights the previous round left.
struct GotCheeseValues {
    std::array<float, 4> cheeseY{};  // entries 1 to 3, one per piece of cheese
};

// One update of minigame 8, "Div Iruzuv?": three pieces of cheese to catch with the figure.
// Runs the game-over sequence and the round end at the twentieth miss.
RoundStatus gotCheeseFrame(Round& round, GotCheeseValues& own);

}  // namespace sk
