#include "shell/startup.h"

#include "platform/pc_keys.h"

namespace sk {

namespace {

// The speed factor is this share of the passes the measuring loop completes in one second.
constexpr float kSpeedFactorPerCount = 0.6f;

void askForSound(Machine& machine, SharedState& shared, ShellState& shell) {
    machine.inputLine("Sound y/n", shell.soundAnswer);
    if (shell.soundAnswer == "n") shared.soundOff = 10;
}

// The measuring loop: one increment, one number printed with a line feed and one key poll per
// pass, until the one-second timer interrupts it between two steps.
StartupResult measure(Machine& machine, ShellState& shell) {
    while (true) {
        shell.calibrationCount += 1;
        if (machine.secondTimerFired()) return StartupResult::Calibrated;
        machine.printNumber(shell.calibrationCount, LineEnd::Newline);
        if (machine.secondTimerFired()) return StartupResult::Calibrated;
        // Reading the key and testing it for Esc are one step: the timer cannot come between.
        if (machine.pollKey() == pc_key::kEscape) return StartupResult::Escaped;
        if (machine.secondTimerFired()) return StartupResult::Calibrated;
    }
}

void calibrationEnd(Machine& machine, SharedState& shared, ShellState& shell) {
    machine.printNumber(shell.calibrationCount, LineEnd::Newline);
    machine.locate(10, 10);
    shared.speedFactor = shell.calibrationCount * kSpeedFactorPerCount;
}

}  // namespace

StartupResult runStartup(Machine& machine, SharedState& shared, ShellState& shell) {
    askForSound(machine, shared, shell);
    machine.enableTimer();
    machine.setScreenMode(13);
    machine.armSecondTimer();
    machine.setColour(2);
    if (measure(machine, shell) == StartupResult::Escaped) return StartupResult::Escaped;
    calibrationEnd(machine, shared, shell);
    return StartupResult::Calibrated;
}

}  // namespace sk
