#pragma once

#include <string>

#include "arena/arena_state.h"
#include "games/minigames.h"
#include "platform/machine.h"
#include "shell/startup.h"
#include "state/next_screen.h"
#include "state/run_observer.h"
#include "state/shared_state.h"

namespace sk {

// Everything the game keeps while it runs.
struct GameState {
    SharedState shared;
    ArenaState arena;
    ShellState shell;
    MinigameValues minigames;
};

// The whole program on one machine: start-up, then the screens one after another, each handing
// over to the next through a small loop, so that nothing grows from round to round.
class Program {
  public:
    // With `createScoreFolders`, the first save makes the folders the score file lies in; an
    // `observer` hears of the game's start and of every round played.
    Program(Machine& machine, std::string scoreFileName, bool createScoreFolders = false,
            RunObserver* observer = nullptr);

    // Runs to the program's end. Throws PowerOff, WindowClosed or MachineFailure.
    void run();
    // The window was closed: the best scores are written, as a quit would, once they were loaded
    // and unless the quit's own save is already done.
    void saveIfLoaded();

    const GameState& state() const { return state_; }

  private:
    NextScreen show(NextScreen screen);
    NextScreen playRound();

    Machine& machine_;
    RunObserver* observer_;
    GameState state_;
    std::int64_t roundStartMs_ = 0;
    bool scoresLoaded_ = false;
    bool scoresSaved_ = false;
};

}  // namespace sk
