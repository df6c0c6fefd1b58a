/*
 * Checks what happens before the title: the sound question, then the one-second speed measurement.
 * Each test answers the question with a script and stops or quits at a chosen moment, so the times
 * decide which stage is seen. With Enter at 200 the measurement lasts until about 1200.
 */
#include <gtest/gtest.h>

#include "tests/support/headless_session.h"

namespace sk::test {
namespace {

TEST(Startup, OnlyALowerCaseNMutesTheGame) {
    const std::pair<const char*, float> cases[] = {
        {"n", 10}, {"N", 0}, {"y", 0}, {"no", 0}, {"", 0}};
    for (const auto& [answer, soundOff] : cases) {
        // An empty answer gets no typing line at all, just the Enter that follows.
        const std::string typed = *answer ? std::string("100 \"") + answer + "\"\n" : "";
        const auto result = runHeadless({.keys = typed + "200 Enter\n", .stopAtMs = 600});
        EXPECT_EQ(result.state.shared.soundOff, soundOff) << answer;
        EXPECT_EQ(result.state.shell.soundAnswer, answer);
    }
}

TEST(Startup, MeasuresTheSpeedForOneSecondInGreen) {
    const auto result = runHeadless({.keys = "100 n\n200 Enter\n", .stopAtMs = 2000});
    const float count = result.state.shell.calibrationCount;
    EXPECT_GT(count, 55);
    EXPECT_LT(count, 80);
    // A count of 60, for example, gives a factor of 36.
    EXPECT_FLOAT_EQ(result.state.shared.speedFactor, count * 0.6f);
    std::cout << "calibration count " << count << ", speed factor "
              << result.state.shared.speedFactor << "\n";
}

TEST(Startup, CountsScrollInGreenWhileMeasuring) {
    // Stopping at 900 leaves about 700 ms of counting. Even at 55 counts a second that is some 38
    // lines, more than the screen holds.
    const auto result = runHeadless({.keys = "100 n\n200 Enter\n", .stopAtMs = 900});
    ASSERT_EQ(result.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(result.screen.mode(), ScreenMode::Mode13);
    const std::string last = rowText(result.screen, 23);
    const std::string before = rowText(result.screen, 22);
    EXPECT_EQ(std::stoi(last), std::stoi(before) + 1);
    EXPECT_GT(std::stoi(last), 24);  // the screen has scrolled
    EXPECT_EQ(result.screen.characterColourAt(24, 2), 2);
}

TEST(Startup, EscDuringTheMeasurementEndsWithNothingReadOrWritten) {
    const std::string scores = temporaryPath("SPSav.dat");
    const std::string before = "1,2,3,4,5,6,7,x\r\n";  // not even a valid file: it is never read
    writeFile(scores, before);
    const auto result = runHeadless({.keys = "100 n\n200 Enter\n600 Esc\n", .scoreFile = scores});
    EXPECT_EQ(result.end, SessionEnd::Quit);
    // Ending before 1100 proves that Esc broke off the measurement instead of waiting for its end,
    // and the factor of 0 below that no result was taken from it.
    EXPECT_LT(result.endMs, 1100);
    EXPECT_EQ(readFile(scores), before);
    EXPECT_EQ(result.state.shared.speedFactor, 0);
}

}  // namespace
}  // namespace sk::test
