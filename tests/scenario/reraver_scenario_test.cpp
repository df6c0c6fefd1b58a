#include <gtest/gtest.h>

#include <string>

#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// Down three times and Enter: minigame 4. Space is held down, as it were, for ten seconds; only
// one shot per bounce leaves, and five shots end the round.
std::string playAndShoot() {
    std::string keys = "3500 Down\n+100 Down\n+100 Down\n+100 Enter\n";
    for (int ms = 4000; ms <= 14000; ms += 250) keys += std::to_string(ms) + " Space\n";
    return keys;
}

// The whole number after "Avrg:" on the score line.
int shownAverage(const Screen& screen) {
    const std::string line = rowText(screen, 2);
    const auto at = line.find("Avrg:");
    return at == std::string::npos ? -1000 : std::stoi(line.substr(at + 5));
}

TEST(ReraverScenario, FiveShotsEndTheRoundAndTheRoundedAverageBecomesTheBest) {
    const std::string file = scoreFileWith("0,0,0,-50,0,0,0,0");

    const SessionResult waiting = playFromMenu(playAndShoot(), file, 20000);
    ASSERT_EQ(waiting.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(waiting.state.arena.scratchD, 5);
    EXPECT_EQ(rowText(waiting.screen, 22).substr(11), "Shots Left: 0");
    EXPECT_EQ(rowText(waiting.screen, 15), "              GAME-OVER");
    EXPECT_EQ(rowText(waiting.screen, 10), "  You beat the old score of-50 !");
    const int average = shownAverage(waiting.screen);
    EXPECT_GE(average, -38);
    EXPECT_LE(average, 100);

    const SessionResult back = playFromMenu(playAndShoot() + "20000 Enter\n", file, 22000);
    EXPECT_EQ(rowText(back.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(back.screen.characterAt(12, 8), 16) << "the pointer stays on minigame 4";
    EXPECT_EQ(back.state.shared.highScores[4], average);
}

}  // namespace
}  // namespace sk::test
