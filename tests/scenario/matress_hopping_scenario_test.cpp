#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_session.h"
#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// Sound refused, the speed measured, the title passed, the first minigame started from the menu;
// one shot at 5 s cuts the rope, then the figure falls onto the spikes well before 39 s.
constexpr const char* kOneStageThenTheSpikes = "4000 Enter\n5000 Space\n40000 Enter\n";

SessionResult playUntil(std::int64_t stopAtMs, const std::string& scoreFile) {
    return playFromMenu(kOneStageThenTheSpikes, scoreFile, stopAtMs);
}

TEST(MatressHoppingScenario, OneStageWonThenTheSpikesThenBackToTheMenuWithTheNewBest) {
    const std::string scores = temporaryPath("SPSav.dat");
    writeFile(scores, "0,0,0,0,0,0,0,0\r\n");

    const SessionResult waiting = playUntil(39000, scores);
    ASSERT_EQ(waiting.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(waiting.state.shared.currentGame, 1);
    EXPECT_EQ(rowText(waiting.screen, 22).substr(13), "Level: 1");
    EXPECT_EQ(rowText(waiting.screen, 15).substr(14), "GAME-OVER");
    EXPECT_EQ(rowText(waiting.screen, 10), "  You beat the old score of 0 !");
    EXPECT_EQ(waiting.state.shared.highScores[1], 1);

    const SessionResult back = playUntil(41000, scores);
    ASSERT_EQ(back.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(back.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(back.screen.characterAt(6, 32), '1') << "the new best beside minigame 1";
    EXPECT_EQ(back.state.shared.highScores[1], 1);
}

}  // namespace
}  // namespace sk::test
