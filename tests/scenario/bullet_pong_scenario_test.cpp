#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_session.h"
#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// Sound refused, the speed measured, the title passed; up three times from the first minigame
// to the sixth. One shot at 4.5 s serves the resting ball; it comes off the bottom wall, the
// right wall (one point) and the top wall and is lost at the player's side before 14 s.
constexpr const char* kOneServe =
    "4000 Up\n+100 Up\n+100 Up\n+100 Enter\n4500 Space\n"
    "15000 Enter\n";

SessionResult playUntil(std::int64_t stopAtMs, const std::string& scoreFile) {
    return playFromMenu(kOneServe, scoreFile, stopAtMs);
}

TEST(BulletPongScenario, OneServeThenTheBallIsLostAndTheMenuShowsTheNewBest) {
    const std::string scores = temporaryPath("SPSav.dat");
    writeFile(scores, "0,0,0,0,0,1,0,0\r\n");

    const SessionResult resting = playUntil(4400, scores);
    EXPECT_EQ(resting.state.shared.currentGame, 6);
    EXPECT_EQ(resting.state.arena.scratchC, 0) << "the ball rests until it is hit";
    EXPECT_EQ(rowText(resting.screen, 2), "      Score: 0");

    const SessionResult waiting = playUntil(14500, scores);
    ASSERT_EQ(waiting.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(waiting.screen, 2), "      Score: 2");
    EXPECT_EQ(rowText(waiting.screen, 10), "    You beat the old score of 1 !");
    EXPECT_EQ(rowText(waiting.screen, 15).substr(14), "GAME-OVER");
    EXPECT_LT(waiting.state.arena.scratchA, 10);
    EXPECT_EQ(waiting.state.shared.highScores[6], 2);

    const SessionResult back = playUntil(16500, scores);
    ASSERT_EQ(back.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(back.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(back.screen.characterAt(16, 8), 16) << "the pointer still beside minigame 6";
    EXPECT_EQ(back.screen.characterAt(16, 32), '2') << "the new best beside minigame 6";
}

}  // namespace
}  // namespace sk::test
