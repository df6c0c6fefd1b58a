// --verify's verdict: a replay that ends as the file's summary says proves it; the first
// difference refuses it; a run cut short is unfinished, with the rounds it played.
#include "runs/run_verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

// One round of each kind: the first decided a score, the second was left and has none. Tests that
// need a difference change a copy.
const std::vector<RoundRecord> kRounds = {{4, 2, 96.f, true, 6120, 41770},
                                          {1, 1, std::nullopt, false, 42000, 43000}};

// The header keeps its default values, so a test whose outcome depends on the format has to set
// formatVersion itself.
RunFile fileOf(std::vector<RoundRecord> rounds, std::optional<RunEnd> end) {
    RunFile run;
    run.rounds = std::move(rounds);
    run.end = end;
    return run;
}

// A replay's rounds with a fingerprint each, as a replay gives them.
ReplayResult replayOf(std::vector<RoundRecord> rounds, std::optional<RunEnd> end) {
    // Round 1 gets sixty-four '1's, round 2 sixty-four '2's, so a fingerprint printed with the
    // wrong round would show. The digits hold for up to nine rounds. The loop has to run before
    // `rounds` is moved into the result.
    std::vector<std::string> fingerprints;
    for (std::size_t i = 1; i <= rounds.size(); ++i)
        fingerprints.push_back(std::string(64, static_cast<char>('0' + i)));
    return {std::move(rounds), end, std::move(fingerprints)};
}

// `lastLine` is the verdict line without its line end; the round lines before it are left to the
// last test of this file.
struct VerdictCase {
    const char* what;
    RunFile file;
    ReplayResult replay;
    int exitCode;
    std::string lastLine;
};

TEST(RunVerdict, EachWayARunEndsHasItsExitCodeAndLastLine) {
    const RunEnd quit{RunEnding::Quit, 50000};
    // Only the file's side is forged here, while `later` below goes to the replay's side, so that
    // a difference is found whichever side departs from kRounds.
    std::vector<RoundRecord> forged = kRounds;
    forged[0].score = 100.f;
    std::vector<RoundRecord> later = kRounds;
    later[1].endMs += 1;
    // A difference quotes the first round that disagrees from both sides, or the two counts when
    // one side has more rounds. A file without an end line is unfinished, not different, even when
    // it names no rounds and the replay played two: a killed run never got to write its summary.
    const std::vector<VerdictCase> cases = {
        {"proved", fileOf(kRounds, quit), replayOf(kRounds, quit), kVerified,
         R"({"verified":true,"rounds":2,"machine_ms":50000})"},
        {"a forged score", fileOf(forged, quit), replayOf(kRounds, quit), kVerifyDiffers,
         R"({"verified":false,"difference":"the file says round 1 minigame 4 level 2 score 100 )"
         R"(best yes start 6120 end 41770, the replay round 1 minigame 4 level 2 score 96 best )"
         R"(yes start 6120 end 41770"})"},
        {"a round ended later", fileOf(kRounds, quit), replayOf(later, quit), kVerifyDiffers,
         R"({"verified":false,"difference":"the file says round 2 minigame 1 level 1 left start )"
         R"(42000 end 43000, the replay round 2 minigame 1 level 1 left start 42000 end 43001"})"},
        {"a round the replay never played", fileOf(kRounds, quit), replayOf({kRounds[0]}, quit),
         kVerifyDiffers,
         R"({"verified":false,"difference":"the file has 2 rounds, the replay 1"})"},
        {"a round the file does not name", fileOf({kRounds[0]}, quit), replayOf(kRounds, quit),
         kVerifyDiffers,
         R"({"verified":false,"difference":"the file has 1 rounds, the replay 2"})"},
        {"a replay that never quits", fileOf(kRounds, quit), replayOf(kRounds, std::nullopt),
         kVerifyDiffers,
         R"({"verified":false,"difference":"the file says end 50000 quit, the replay still )"
         R"(playing at the run's end"})"},
        {"killed", fileOf({}, std::nullopt), replayOf(kRounds, std::nullopt), kVerifyUnfinished,
         R"({"verified":false,"unfinished":true})"},
        {"switched off with its summary", fileOf({kRounds[0]}, std::nullopt),
         replayOf(kRounds, std::nullopt), kVerifyUnfinished,
         R"({"verified":false,"unfinished":true})"},
    };
    for (const auto& test : cases) {
        const RunVerdict verdict = verdictOn(test.file, test.replay);
        EXPECT_EQ(verdict.exitCode, test.exitCode) << test.what;
        std::string lines = verdict.lines;
        // The text ends in a line end, which has to go first or rfind would find that one and
        // leave an empty last line. If the verdict is the only line, rfind gives npos, and npos +
        // 1 wraps to 0, which takes the whole text.
        lines.pop_back();
        EXPECT_EQ(lines.substr(lines.rfind('\n') + 1), test.lastLine) << test.what;
        // The difference is filled for kVerifyDiffers and for no other exit code, so an unfinished
        // run leaves it empty as a proved one does.
        EXPECT_EQ(verdict.difference.empty(), test.exitCode != kVerifyDiffers) << test.what;
    }
}

// Format 1 summarised every round of minigame 7 as left: such a file still proves a replay that
// scores the round, and nothing else it says differently is let through.
TEST(RunVerdict, AFormatOneFileMaySayLeftOnlyForAMinigameSevenRoundTheReplayScores) {
    // The variants differ from this round in one respect each: no score, an end at 9001 instead of
    // 9000, a score of 13, or minigame 4. A refusal therefore points to the one thing that was
    // changed.
    const RoundRecord scored{7, 3, 12.5f, true, 1000, 9000};
    const RoundRecord left{7, 3, std::nullopt, false, 1000, 9000};
    RoundRecord leftLater = left;
    leftLater.endMs += 1;
    RoundRecord otherScore = scored;
    otherScore.score = 13.f;
    const RoundRecord fourScored{4, 3, 12.5f, true, 1000, 9000};
    const RoundRecord fourLeft{4, 3, std::nullopt, false, 1000, 9000};
    struct Case {
        const char* what;
        int format;
        RoundRecord file, replay;
        int exitCode;
    };
    // The allowance goes one way only. A file in format 1 may say left where the replay scores,
    // but a file with a score is refused when the replay leaves the round. The times still have to
    // agree, and format 2 gets no allowance at all.
    const Case cases[] = {
        {"format 1: minigame 7 left, the replay scores it", 1, left, scored, kVerified},
        {"format 1: minigame 7 left, and left in the replay", 1, left, left, kVerified},
        {"format 1: minigame 7 with the replay's score", 1, scored, scored, kVerified},
        {"format 1: minigame 7 left, at another time", 1, leftLater, scored, kVerifyDiffers},
        {"format 1: minigame 7 with another score", 1, otherScore, scored, kVerifyDiffers},
        {"format 1: minigame 7 with a score the replay leaves", 1, scored, left, kVerifyDiffers},
        {"format 1: another minigame left", 1, fourLeft, fourScored, kVerifyDiffers},
        {"format 2: minigame 7 left, the replay scores it", 2, left, scored, kVerifyDiffers},
        {"format 2: minigame 7 with the replay's score", 2, scored, scored, kVerified},
    };
    const RunEnd quit{RunEnding::Quit, 10000};
    for (const Case& test : cases) {
        RunFile file = fileOf({test.file}, quit);
        // Set on every case, as the format alone separates the first case, which is proved, from
        // the same two rounds in format 2, which are refused.
        file.header.formatVersion = test.format;
        EXPECT_EQ(verdictOn(file, replayOf({test.replay}, quit)).exitCode, test.exitCode)
            << test.what;
    }
}

// Compares the whole output, so the order of the fields and the line ends are pinned too. A scored
// round has a "score" field; a left one has "left":true in its place and still states
// "best":false.
TEST(RunVerdict, EveryReplayedRoundIsOneJsonLineWithItsFingerprint) {
    const RunVerdict verdict = verdictOn(fileOf(kRounds, RunEnd{RunEnding::Quit, 50000}),
                                         replayOf(kRounds, RunEnd{RunEnding::Quit, 50000}));
    // The line ends are separate ordinary strings because \n inside a raw string would be a
    // backslash and an n.
    EXPECT_EQ(
        verdict.lines,
        R"({"round":1,"minigame":4,"level":2,"score":96,"best":true,"start_ms":6120,"end_ms":41770,)"
        R"("fingerprint":"1111111111111111111111111111111111111111111111111111111111111111"})"
        "\n"
        R"({"round":2,"minigame":1,"level":1,"left":true,"best":false,"start_ms":42000,"end_ms":43000,)"
        R"("fingerprint":"2222222222222222222222222222222222222222222222222222222222222222"})"
        "\n"
        R"({"verified":true,"rounds":2,"machine_ms":50000})"
        "\n");
}

}  // namespace
}  // namespace sk
