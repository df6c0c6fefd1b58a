/*
 * Lets minigame 3 run without a shot in two headless sessions on one score file: the first stops
 * at the game-over screen, the second adds Enter and checks the return to the menu.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// Down twice and Enter: minigame 3 at level 1. Nobody shoots, so missile 1 gets through.
constexpr const char* kPlayMinigameThree = "3500 Down\n+100 Down\n+100 Enter\n";

TEST(MissileDemandScenario, AnUndefendedRoundIsLostAndEnterReturnsToTheMenu) {
    // The third entry is minigame 3's best; at -1, even the 0 of an undefended round beats it.
    const std::string file = scoreFileWith("0,0,-1,0,0,0,0,0");

    const SessionResult waiting = playFromMenu(kPlayMinigameThree, file, 20000);
    ASSERT_EQ(waiting.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(waiting.state.shared.currentGame, 3);
    EXPECT_EQ(rowText(waiting.screen, 2), "           Deflect: 0");
    EXPECT_EQ(rowText(waiting.screen, 15), "              GAME-OVER");
    EXPECT_EQ(rowText(waiting.screen, 10), "  You beat the old score of-1 !");
    EXPECT_LT(waiting.state.arena.scratchA, 10);

    // The std::string is needed because a const char pointer and a literal cannot be joined with
    // +.
    const SessionResult back =
        playFromMenu(std::string(kPlayMinigameThree) + "20000 Enter\n", file, 22000);
    EXPECT_EQ(rowText(back.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(back.screen.characterAt(10, 8), 16) << "the pointer stays on minigame 3";
    EXPECT_EQ(back.state.shared.highScores[3], 0);
}

}  // namespace
}  // namespace sk::test
