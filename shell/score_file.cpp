#include "shell/score_file.h"

#include <algorithm>
#include <vector>

namespace sk {

namespace {

constexpr int kScoreCount = 8;

}  // namespace

// A missing file is a fresh installation: the game starts with eight zeros and creates the file
// at its first quit. A file that is there but unreadable stops the program before anything could
// overwrite it.
void loadScores(Machine& machine, SharedState& shared, ShellState& shell) {
    const auto numbers = machine.readNumbers(shell.scoreFileName, kScoreCount);
    shared.highScores.fill(0);
    if (numbers) std::copy(numbers->begin(), numbers->end(), shared.highScores.begin() + 1);
}

void saveScores(Machine& machine, const SharedState& shared, const ShellState& shell) {
    const std::vector<float> numbers(shared.highScores.begin() + 1, shared.highScores.end());
    machine.writeNumbers(shell.scoreFileName, numbers);
}

}  // namespace sk
