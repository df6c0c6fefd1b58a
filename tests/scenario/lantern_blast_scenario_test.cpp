/*
 * Plays minigame 5 through two headless sessions driven by timed key scripts. The first stops on
 * the game-over screen and yields the round's score; the second repeats the same keys, adds Enter
 * and checks the menu and the stored best against that score.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// Down four times, level 3 and Enter: minigame 5's shortest round, 602 updates, with a few
// shots on the way.
std::string playAtLevelThree() {
    std::string keys =
        "3500 Down\n+100 Down\n+100 Down\n+100 Down\n+100 Right\n+100 Right\n"
        "+100 Enter\n";
    // These times are absolute and start 400 ms after the menu's Enter at 4100; steps of 700 give
    // eleven shots, the last at 11500.
    for (int ms = 4500; ms <= 12000; ms += 700) keys += std::to_string(ms) + " Space\n";
    return keys;
}

TEST(LanternBlastScenario, TheCountdownEndsTheRoundAndTheLanternScoreBecomesTheBest) {
    const std::string file = scoreFileWith("0,0,0,0,-1,0,0,0");

    const SessionResult waiting = playFromMenu(playAtLevelThree(), file, 22000);
    ASSERT_EQ(waiting.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(waiting.state.shared.level, 3);
    EXPECT_EQ(rowText(waiting.screen, 2).substr(24), " 1");
    EXPECT_EQ(rowText(waiting.screen, 15), "              GAME-OVER");
    EXPECT_EQ(rowText(waiting.screen, 10), "    You beat the old score of-1 !");
    const float score = waiting.state.arena.roundScores[5];
    // A remainder of 0 accepts any multiple of three, so 6 passes and 7 fails, but a score of 0
    // passes too.
    EXPECT_EQ(std::fmod(score, 3), 0) << "three points a lantern at level 3";

    const SessionResult back = playFromMenu(playAtLevelThree() + "22000 Enter\n", file, 24000);
    EXPECT_EQ(rowText(back.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(back.screen.characterAt(14, 8), 16) << "the pointer stays on minigame 5";
    EXPECT_EQ(back.screen.characterAt(22, 31), '3') << "and the level on 3";
    EXPECT_EQ(back.state.shared.highScores[5], score);
}

}  // namespace
}  // namespace sk::test
