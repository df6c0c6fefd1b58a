// The rules version stands for what a replay decides: the committed tours' rounds (minigame,
// level, score, best, start and end), their ends and the best scores after them are pinned in
// tests/data/rules-pin.txt under the version they were decided by. A change that alters them
// must raise kRulesVersion, so that runs kept from before are refused rather than misplayed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/key_script.h"
#include "runs/rules_version.h"
#include "runs/run_file.h"
#include "tests/support/headless_session.h"

namespace sk::test {
namespace {

const std::string kPinFile = "tests/data/rules-pin.txt";

// The rounds a tour plays.
struct RoundsSeen : RunObserver {
    std::vector<RoundRecord> rounds;
    void gameBegan(bool, const PerMinigame<float>&) override {}
    void roundPlayed(const RoundRecord& round, const RoundPlay&) override {
        rounds.push_back(round);
    }
};

// What a tour's replay decides, as lines: its rounds, its end and the best scores after it.
std::string tourResults(const std::string& tour) {
    SessionSetup setup;
    setup.keys = readFile(SKORDAVANE_SOURCE_DIR "/" + tour);
    const KeyScript script = parseKeyScript(setup.keys, tour);
    RoundsSeen seen;
    setup.clockSeconds = script.clockSeconds.value_or(setup.clockSeconds);
    setup.observer = &seen;
    const SessionResult result = runHeadless(setup);
    std::string text = "tour " + tour + "\n";
    for (std::size_t i = 0; i < seen.rounds.size(); ++i)
        text += roundSummaryLine(static_cast<int>(i + 1), seen.rounds[i]).substr(2);
    text +=
        "end " + std::to_string(result.endMs) + (result.end == SessionEnd::Quit ? " quit" : " off");
    text += "\nbest-scores";
    for (int n = 1; n <= kMinigameCount; ++n)
        text += " " + shortestDecimal(result.state.shared.highScores[n]);
    return text + "\n";
}

std::string pinText(int rulesVersion) {
    return "# What the committed tours replay to under the rules version below (a fresh score\n"
           "# file, the tours' own clock). tests/runs/rules_pin_test.cpp compares.\n"
           "rules " +
           std::to_string(rulesVersion) + "\n" + tourResults("docs/tour.keys") +
           tourResults("tests/data/eight-games.keys");
}

int pinnedVersion(const std::string& pinned) {
    const auto at = pinned.find("\nrules ");
    return at == std::string::npos ? -1 : std::stoi(pinned.substr(at + 7));
}

TEST(RulesPin, TheToursReplayToThePinnedResultsUnderThePinnedRulesVersion) {
    const std::string pinned = readFile(SKORDAVANE_SOURCE_DIR "/" + kPinFile);
    const std::string now = pinText(kRulesVersion);
    if (now == pinned) return;
    const std::string newPin = (std::filesystem::current_path() / "rules-pin.txt").string();
    writeFile(newPin, now);
    if (pinnedVersion(pinned) == kRulesVersion)
        FAIL() << "The committed tours replay to other results under the same rules version "
               << kRulesVersion
               << ": runs kept before would replay differently. Raise kRulesVersion in "
                  "runs/rules_version.h and copy "
               << newPin << " to " << kPinFile << ".\nNow:\n"
               << now << "\nPinned:\n"
               << pinned;
    const std::string samePin = pinText(pinnedVersion(pinned));
    if (samePin == pinned)
        FAIL() << "kRulesVersion was raised to " << kRulesVersion
               << " (pinned: " << pinnedVersion(pinned)
               << ") but the tours replay to the same results: raise it only when they change.";
    FAIL() << "The rules version is " << kRulesVersion << " and the results changed: copy "
           << newPin << " to " << kPinFile << ".\nNow:\n"
           << now;
}

}  // namespace
}  // namespace sk::test
