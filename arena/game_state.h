#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sk {

// The values that the shell, the arena and the minigames all share.
struct SharedState {
    float soundOff = 0;  // 0 sound on; 10 refused at start-up; 1 switched off with s
    float speedFactor = 0;
    std::array<float, 9> highScores{};  // entries 1 to 8, one per minigame
    float menuCursorRow = 0;
    std::int16_t level = 0;
    float currentGame = 0;
    float upDownRequest = 0;  // the menu's pointer moves and the arena's thrusts share it
    std::string lastKey;

    bool soundOn() const { return soundOff == 0; }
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
    std::array<float, 9> roundScores{};  // entries 1 to 8
};

// The figure's bounce directions as the arena spells them: moving up, moving down.
inline const std::string kBounceUp = "U";
inline const std::string kBounceDown = "D";

// The screens the program can go to next; each screen returns the one that follows it.
enum class NextScreen { Title, Menu, Arena, Credits, Quit };

// What the title screen and the arena's k key both do before opening the menu: the pointer on
// minigame 1 at level 1.
inline void resetMenuChoice(SharedState& shared) {
    shared.menuCursorRow = 6;
    shared.upDownRequest = 0;
    shared.level = 1;
}

}  // namespace sk
