/*
 * Runs the program as a loop over screens: start-up and score loading come first, then show() runs
 * one screen at a time and hands back the next, until Quit leads to the save. The screens work on
 * one shared state, which is how the menu's choice reaches the round. Two flags record how far
 * loading and saving got, so that saveIfLoaded() can tell whether a write is still due.
 */
#include "shell/program.h"

#include "arena/arena.h"
#include "shell/credits.h"
#include "shell/menu.h"
#include "shell/score_file.h"
#include "shell/title_screen.h"

namespace sk {

namespace {

std::int64_t machineMs(const Machine& machine) {
    return machine.now() / kMillisecond;
}

}  // namespace

Program::Program(Machine& machine, std::string scoreFileName, bool createScoreFolders,
                 RunObserver* observer)
    : machine_(machine), observer_(observer) {
    state_.shell.scoreFileName = std::move(scoreFileName);
    state_.shell.createScoreFolders = createScoreFolders;
}

void Program::run() {
    // Esc here returns before loading, so both flags stay false and saveIfLoaded() writes nothing.
    if (runStartup(machine_, state_.shared, state_.shell) == StartupResult::Escaped) return;
    loadScores(machine_, state_.shared, state_.shell);
    scoresLoaded_ = true;
    if (observer_) observer_->gameBegan(state_.shared.soundOn(), state_.shared.highScores);
    for (NextScreen next = NextScreen::Title; next != NextScreen::Quit;) next = show(next);
    saveScores(machine_, state_.shared, state_.shell);
    // Set only once saveScores returns; if that throws, a later saveIfLoaded() still tries.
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
        case NextScreen::Menu: {
            const NextScreen next = runMenu(machine_, state_.shared);
            roundStartMs_ = machineMs(machine_);
            if (observer_ && next == NextScreen::Arena) observer_->roundBegan();
            return next;
        }
        case NextScreen::Arena:
            return playRound();
        case NextScreen::Credits:
            return showCredits(machine_, state_.shared);
        case NextScreen::Quit:
            break;
    }
    return NextScreen::Quit;
}

// The round's minigame and level are taken at its start: k sets the menu's choice back.
NextScreen Program::playRound() {
    RoundRecord record;
    // Read before runArena can change it. A round started from menu row 10 has currentGame (10 -
    // 4) / 2 = 3.
    record.minigame = static_cast<int>(state_.shared.currentGame);
    record.level = state_.shared.level;
    const std::uint64_t randomAtSetUp = machine_.randomState();
    const NextScreen next = runArena(machine_, state_.shared, state_.arena, kArenaRules,
                                     frameRoutineFor(state_.shared.currentGame, state_.minigames));
    if (!observer_) return next;
    // Without a verdict the score stays empty, which makes record.left() true.
    if (const auto& verdict = state_.arena.verdict) {
        record.score = verdict->score;
        record.newBest = verdict->beatBest;
    }
    record.startMs = roundStartMs_;
    record.endMs = machineMs(machine_);
    observer_->roundPlayed(record, {randomAtSetUp, machine_.randomState(), state_.arena.controls});
    return next;
}

}  // namespace sk
