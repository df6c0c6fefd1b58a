// The same keys give the same game, bit for bit: a recorded tour through the title, the menu and
// a round of every minigame at level 3, with sound on, replays to the same screens and the same
// score file.
#include <gtest/gtest.h>

#include "tests/support/headless_session.h"
#include "tests/support/program_result.h"

namespace sk::test {
namespace {

// The tour's last key comes at 136.5 s; a screenshot every 9 s sees every round.
constexpr int kTourMs = 136500;
constexpr int kScreenshotEveryMs = 9000;

struct TourRun {
    int exitCode = -1;
    std::vector<std::string> screenshots;
    std::string scores;
};

TourRun play(const std::string& keysPath, const std::string& extra = "") {
    const std::string scores = temporaryPath("SPSav.dat");
    std::string arguments = "--headless --keys " + test::quoted(keysPath) + " --score-file " +
                            test::quoted(scores) + extra;
    std::vector<std::string> shots;
    for (int ms = kScreenshotEveryMs; ms < kTourMs; ms += kScreenshotEveryMs) {
        shots.push_back(temporaryPath("shot-" + std::to_string(ms) + ".png"));
        arguments += " --screenshot " + std::to_string(ms) + ":" + test::quoted(shots.back());
    }
    TourRun run;
    run.exitCode = runProgram(arguments).exitCode;
    for (const auto& shot : shots) run.screenshots.push_back(readFile(shot));
    run.scores = readFile(scores);
    return run;
}

void expectSame(const TourRun& a, const TourRun& b, const char* what) {
    EXPECT_EQ(b.exitCode, 0) << what;
    ASSERT_EQ(a.screenshots.size(), b.screenshots.size());
    for (std::size_t i = 0; i < a.screenshots.size(); ++i) {
        EXPECT_FALSE(a.screenshots[i].empty()) << what << ": screenshot " << i;
        EXPECT_EQ(a.screenshots[i], b.screenshots[i]) << what << ": screenshot " << i;
    }
    EXPECT_EQ(a.scores, b.scores) << what;
}

TEST(Replay, ARecordedTourReplaysBitForBitAndEveryRunIsTheSame) {
    const std::string tour = SKORDAVANE_SOURCE_DIR "/tests/data/eight-games.keys";
    const std::string recording = temporaryPath("recorded.keys");
    const TourRun recorded = play(tour, " --record " + test::quoted(recording));
    ASSERT_EQ(recorded.exitCode, 0);
    EXPECT_FALSE(recorded.scores.empty());
    EXPECT_NE(recorded.scores, "0,0,0,0,0,0,0,0\r\n");  // the tour beat some best scores
    expectSame(recorded, play(recording), "replay of the recording");
    expectSame(recorded, play(tour), "second run of the tour");
    expectSame(recorded, play(tour), "third run of the tour");
    // The speaker and the volume change the sound only.
    expectSame(recorded, play(recording, " --speaker flat --volume 30"),
               "replay through the flat speaker at volume 30");
}

}  // namespace
}  // namespace sk::test
