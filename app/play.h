#pragma once

#include <exception>
#include <string>

#include "platform/machine.h"
#include "runs/run_file.h"
#include "shell/program.h"
#include "state/run_observer.h"

namespace sk {

// Exit codes of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// How a game ended: its exit code, after a failure the message the player saw, whether the
// machine was switched off (which saves nothing) or the window closed, and the machine
// millisecond it ended at (for a closed window, the moment it closed, before the save).
struct GameEnd {
    int exitCode = kExitNormal;
    std::string failure;
    bool switchedOff = false;
    bool windowClosed = false;
    std::int64_t endMs = 0;
};

// The end a run of this game closes with; nothing when its replay could not end the same way
// (switched off, or ended by a failure; a closed window's failing save changes no replay).
std::optional<RunEnd> runEndOf(const GameEnd& end);

// The game on `machine`, with the best scores in `scoreFile` (whose missing folders are made
// when `createFolders`), told to `observer` when there is one.
class Play {
  public:
    Play(Machine& machine, const std::string& scoreFile, bool createFolders,
         RunObserver* observer = nullptr);

    // Runs the game until it ends. A closed window (or a stop signal to it) saves the best
    // scores once, as a quit does; a switch-off saves nothing; a failing machine service shows
    // its message on the screen too, then waits for a key, unless the window was closed by a
    // stop signal (standard error has it).
    GameEnd run();
    // Ends the game from the middle of it, when there is no screen any more (the display is
    // lost): the best scores are saved as a closed window saves them and what the session writes is
    // completed; a failure is told on standard error only.
    GameEnd endAtOnce();

  private:
    // The window closed now: the game ends here, before the scores are saved.
    void closed(GameEnd& end) const;

    Machine& machine_;
    Program program_;
};

// Runs the game on `machine` until it ends (Play::run).
GameEnd play(Machine& machine, const std::string& scoreFile, bool createFolders,
             RunObserver* observer = nullptr);

// Tells the player on standard error what failed; returns the exit code for it.
int reportFailure(const std::exception& error);

}  // namespace sk
