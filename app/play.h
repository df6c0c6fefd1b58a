#pragma once

#include <exception>
#include <string>

#include "platform/machine.h"

namespace sk {

// Exit codes of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// How a game ended: its exit code, after a failure the message the player saw, and whether the
// machine was switched off (which saves nothing).
struct GameEnd {
    int exitCode = kExitNormal;
    std::string failure;
    bool switchedOff = false;
};

// Runs the game on `machine` until it ends, with the best scores in `scoreFile`. A closed window
// (or a stop signal to it) saves the best scores once, as a quit does; a switch-off saves
// nothing; a failing machine service shows its message on the screen too, then waits for a key.
// The score file's missing folders are made when `createFolders`.
GameEnd play(Machine& machine, const std::string& scoreFile, bool createFolders);

// Tells the player on standard error what failed; returns the exit code for it.
int reportFailure(const std::exception& error);

}  // namespace sk
