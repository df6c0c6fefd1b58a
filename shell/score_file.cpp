#include "shell/score_file.h"

#include <algorithm>
#include <vector>

#include "platform/number_text.h"
#include "state/minigame_count.h"

namespace sk {

namespace {

// The usual place's folders are the game's to make, at the first quit; a place the player named
// must be in a folder that is there.
ScoreFolders foldersOf(const ShellState& shell) {
    return shell.createScoreFolders ? ScoreFolders::MadeAtSave : ScoreFolders::MustExist;
}

// The scores of minigames 1 to 8 as the machine's list, and back.
std::vector<float> listOf(const PerMinigame<float>& table) {
    return {table.begin() + 1, table.end()};
}

PerMinigame<float> tableOf(const std::vector<float>& list) {
    PerMinigame<float> table{};
    std::copy(list.begin(), list.end(), table.begin() + 1);
    return table;
}

}  // namespace

// A missing file is a fresh installation: the game starts with eight zeros and creates the file
// (and, for the usual place, its folders) at its first quit. A file that is there but unreadable
// stops the program before anything could overwrite it, as does a file whose folder is missing.
void loadScores(Machine& machine, SharedState& shared, ShellState& shell) {
    const auto numbers = machine.readNumbers(shell.scoreFileName, kMinigameCount, foldersOf(shell));
    shared.highScores.fill(0);
    if (numbers) std::copy(numbers->begin(), numbers->end(), shared.highScores.begin() + 1);
    shell.loadedScores = shared.highScores;
}

std::vector<float> mergedScores(const PerMinigame<float>& loaded, const PerMinigame<float>& ours,
                                const std::optional<std::vector<float>>& present) {
    if (!present) return listOf(ours);
    std::vector<float> merged;
    for (int n = 1; n <= kMinigameCount; ++n) {
        const float theirs = (*present)[static_cast<std::size_t>(n - 1)];
        // The loaded score came through a numbers line: the file's goes the same way before the
        // two are compared, so that a score of more digits than a line holds is still the same.
        if (throughNumbersLine(theirs) == loaded[n])
            merged.push_back(ours[n]);
        else if (ours[n] == loaded[n])
            merged.push_back(theirs);
        else
            merged.push_back(std::max(ours[n], theirs));
    }
    return merged;
}

void saveScores(Machine& machine, const SharedState& shared, const ShellState& shell) {
    machine.updateNumbers(shell.scoreFileName, foldersOf(shell), listOf(shell.loadedScores),
                          listOf(shared.highScores),
                          [](const std::vector<float>& loaded, const std::vector<float>& ours,
                             const std::optional<std::vector<float>>& present) {
                              return mergedScores(tableOf(loaded), tableOf(ours), present);
                          });
}

}  // namespace sk
