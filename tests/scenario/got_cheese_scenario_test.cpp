#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_session.h"
#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// Sound refused, the speed measured, the title passed; up once from the first minigame to the
// eighth, right twice for level 3. The figure is left to bounce: it catches three pieces by
// chance, and the twentieth miss ends the round before 24 s; Enter at 26 s.
constexpr const char* kCheeseLeftToFly =
    "4000 Up\n+100 Right\n+100 Right\n+100 Enter\n26000 Enter\n";

SessionResult playUntil(std::int64_t stopAtMs, const std::string& scoreFile) {
    return playFromMenu(kCheeseLeftToFly, scoreFile, stopAtMs);
}

TEST(GotCheeseScenario, TwentyMissesEndTheRoundAndTheMenuShowsTheNewBest) {
    const std::string scores = temporaryPath("SPSav.dat");
    writeFile(scores, "0,0,0,0,0,0,0,-5\r\n");

    const SessionResult started = playUntil(5000, scores);
    EXPECT_EQ(started.state.shared.currentGame, 8);
    EXPECT_EQ(started.state.shared.level, 3);
    EXPECT_EQ(rowText(started.screen, 2), "       Caught: 0     Missed 0 / 20");

    const SessionResult waiting = playUntil(25000, scores);
    ASSERT_EQ(waiting.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(waiting.screen, 2), "       Caught:-2     Missed 20 / 20");
    EXPECT_EQ(rowText(waiting.screen, 10), "  You beat the old score of-5 !");
    EXPECT_EQ(rowText(waiting.screen, 15).substr(14), "GAME-OVER");
    EXPECT_EQ(waiting.state.shared.highScores[8], -2);

    const SessionResult back = playUntil(27500, scores);
    ASSERT_EQ(back.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(back.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(back.screen.characterAt(20, 8), 16) << "the pointer still beside minigame 8";
    EXPECT_EQ(back.screen.characterAt(22, 31), '3') << "still at level 3";
    EXPECT_EQ(back.screen.characterAt(20, 31), '-') << "the new best beside minigame 8";
    EXPECT_EQ(back.screen.characterAt(20, 32), '2');
}

}  // namespace
}  // namespace sk::test
