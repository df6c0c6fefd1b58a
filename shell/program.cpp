#include "shell/program.h"

#include "arena/arena.h"
#include "shell/credits.h"
#include "shell/menu.h"
#include "shell/score_file.h"
#include "shell/title_screen.h"

namespace sk {

Program::Program(Machine& machine, std::string scoreFileName, bool createScoreFolders)
    : machine_(machine) {
    state_.shell.scoreFileName = std::move(scoreFileName);
    state_.shell.createScoreFolders = createScoreFolders;
}

void Program::run() {
    if (runStartup(machine_, state_.shared, state_.shell) == StartupResult::Escaped) return;
    loadScores(machine_, state_.shared, state_.shell);
    scoresLoaded_ = true;
    for (NextScreen next = NextScreen::Title; next != NextScreen::Quit;) next = show(next);
    saveScores(machine_, state_.shared, state_.shell);
    scoresSaved_ = true;
}

void Program::saveIfLoaded() {
    if (!scoresLoaded_ || scoresSaved_) return;
    saveScores(machine_, state_.shared, state_.shell);
    scoresSaved_ = true;
}

NextScreen Program::show(NextScreen screen) {
    switch (screen) {
        case NextScreen::Title:
            return showTitle(machine_, state_.shared);
        case NextScreen::Menu:
            return runMenu(machine_, state_.shared);
        case NextScreen::Arena:
            return runArena(machine_, state_.shared, state_.arena, kArenaRules,
                            frameRoutineFor(state_.shared.currentGame, state_.minigames));
        case NextScreen::Credits:
            return showCredits(machine_, state_.shared);
        case NextScreen::Quit:
            break;
    }
    return NextScreen::Quit;
}

}  // namespace sk
