#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_session.h"
#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// Sound refused, the speed measured, the title passed; up twice from the first minigame to the
// seventh, whose baby then sinks unhelped onto the floor; Enter at 12 s goes back to the menu.
constexpr const char* kBabyLeftToFall = "4000 Up\n+100 Up\n+100 Enter\n12000 Enter\n";

SessionResult playUntil(std::int64_t stopAtMs, const std::string& scoreFile) {
    return playFromMenu(kBabyLeftToFall, scoreFile, stopAtMs);
}

TEST(BounceForMeBabyScenario, TheBabyFallsBurstsAndTheMenuShowsTheNewBest) {
    const std::string scores = temporaryPath("SPSav.dat");
    writeFile(scores, "0,0,0,0,0,0,-1,0\r\n");

    const SessionResult falling = playUntil(5500, scores);
    EXPECT_EQ(falling.state.shared.currentGame, 7);
    EXPECT_EQ(rowText(falling.screen, 22).substr(13), "Safe: 0");
    EXPECT_EQ(falling.state.arena.gameOver, 0);

    const SessionResult waiting = playUntil(11500, scores);
    ASSERT_EQ(waiting.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(waiting.screen, 10), "  You let the baby fall! Old Scr:-1");
    EXPECT_EQ(rowText(waiting.screen, 15).substr(14), "GAME-OVER");
    EXPECT_EQ(waiting.state.arena.gameOver, 1);
    EXPECT_EQ(waiting.state.shared.highScores[7], 0);

    const SessionResult back = playUntil(13500, scores);
    ASSERT_EQ(back.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(back.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(back.screen.characterAt(18, 8), 16) << "the pointer still beside minigame 7";
    EXPECT_EQ(back.screen.characterAt(18, 32), '0') << "the new best beside minigame 7";
    EXPECT_EQ(back.state.shared.highScores[7], 0);
}

}  // namespace
}  // namespace sk::test
