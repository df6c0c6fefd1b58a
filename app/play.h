#pragma once

#include <exception>
#include <string>

#include "platform/machine.h"
#include "shell/program.h"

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

// The game on `machine`, with the best scores in `scoreFile` (whose missing folders are made
// when `createFolders`), told to `observer` when there is one.
class Play {
  public:
    Play(Machine& machine, const std::string& scoreFile, bool createFolders,
         RunObserver* observer = nullptr);

    // Runs the game until it ends. A closed window (or a stop signal to it) saves the best
    // scores once, as a quit does; a switch-off saves nothing; a failing machine service shows
    // its message on the screen too, then waits for a key.
    GameEnd run();
    // Ends the game from the middle of it, when there is no screen any more (the display is
    // lost): the best scores are saved as a closed window saves them and what the run writes is
    // completed; a failure is told on standard error only.
    GameEnd endAtOnce();

  private:
    Machine& machine_;
    Program program_;
};

// Runs the game on `machine` until it ends (Play::run).
GameEnd play(Machine& machine, const std::string& scoreFile, bool createFolders,
             RunObserver* observer = nullptr);

// Tells the player on standard error what failed; returns the exit code for it.
int reportFailure(const std::exception& error);

}  // namespace sk
