#pragma once

#include <array>

namespace sk {

// How many minigames the menu lists, the score file holds and the arena knows.
inline constexpr int kMinigameCount = 8;
// How many levels the menu offers each minigame at, 1 to kLevelCount.
inline constexpr int kLevelCount = 3;

// One value per minigame, at its number 1 to kMinigameCount as the menu numbers it; entry 0
// stands for a game number that names no minigame.
template <typename T>
using PerMinigame = std::array<T, kMinigameCount + 1>;

// The minigame that `currentGame` names, or 0 when it names none: only a whole number from 1 to
// kMinigameCount does.
constexpr int minigameNumber(float currentGame) {
    if (!(currentGame >= 1 && currentGame <= kMinigameCount)) return 0;
    const int whole = static_cast<int>(currentGame);
    return static_cast<float>(whole) == currentGame ? whole : 0;
}

}  // namespace sk
