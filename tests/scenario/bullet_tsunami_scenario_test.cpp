/*
 * Plays one key script twice through playFromMenu, stopped at 19 s and at 21 s, and compares the
 * two machine states. The script's Enter at 20 s lies between the stops, so the first result shows
 * the finished round waiting and the second the menu after it. The best and the first bullet's
 * height must agree in both, so the round has to run the same way each time.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/numbers.h"
#include "tests/support/headless_session.h"
#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// Sound refused, the speed measured, the title passed, the second minigame started from the
// menu; without any key the figure meets a bullet within seconds, long before 19 s.
constexpr const char* kSecondMinigameUntouched = "4000 Down\n+100 Enter\n20000 Enter\n";

SessionResult playUntil(std::int64_t stopAtMs, const std::string& scoreFile) {
    return playFromMenu(kSecondMinigameUntouched, scoreFile, stopAtMs);
}

TEST(BulletTsunamiScenario, TheFirstTouchEndsTheRoundAndTheTimeBecomesTheBest) {
    const std::string scores = temporaryPath("SPSav.dat");
    // The old best of 3 is the second number, and the game holds it as highScores[2].
    writeFile(scores, "0,3,0,0,0,0,0,0\r\n");

    const SessionResult waiting = playUntil(19000, scores);
    ASSERT_EQ(waiting.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(waiting.state.shared.currentGame, 2);
    EXPECT_EQ(rowText(waiting.screen, 15).substr(14), "GAME-OVER");
    EXPECT_EQ(rowText(waiting.screen, 10), "  You beat the old score of 3 !");
    const float time = waiting.state.arena.roundScores[2];
    EXPECT_GT(time, 3);
    // The round's time may have a fraction, so it is rounded before the comparison.
    EXPECT_EQ(waiting.state.shared.highScores[2], static_cast<float>(roundHalfEven(time)))
        << "stored whole";
    EXPECT_EQ(rowText(waiting.screen, 2).substr(9, 14), "Survival Time:");
    const auto& heights = waiting.state.minigames.bulletTsunami;
    for (const float y : {heights.bullet1Y, heights.bullet2Y, heights.bullet3Y, heights.bullet4Y}) {
        EXPECT_GE(y, 25);
        EXPECT_LE(y, 134);
    }

    const SessionResult back = playUntil(21000, scores);
    ASSERT_EQ(back.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(back.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(back.state.shared.highScores[2], waiting.state.shared.highScores[2]);
    EXPECT_EQ(back.state.minigames.bulletTsunami.bullet1Y, heights.bullet1Y)
        << "kept for the next round";
}

}  // namespace
}  // namespace sk::test
