// The run file: what the recorder writes reads back as it was, and a run that is not one, or
// not one this program can replay, is refused with a message naming the file, the line and
// what is wrong.
#include "runs/run_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runs/rules_version.h"
#include "runs/run_recorder.h"

namespace sk {
namespace {

// Keeps what the recorder appends in memory, so that a test can cut or alter the text and hand it
// to parseRunFile without touching a file.
struct TextRun : RunText {
    std::string text;
    void append(std::string_view more) override { text += more; }
};

// A run as the recorder writes it: two keys before the game begins, two rounds, a quit.
std::string recordedRun() {
    TextRun text;
    RunRecorder recorder(text, "2026-12-25T10:13:46+01:00");
    recorder.record("clock 12:00:05\n");
    recorder.record("100 n\n");
    recorder.record("120 Enter\n");
    PerMinigame<float> best{};
    // PerMinigame counts minigames from 1 and the header's bestScores from 0, so best[2] reads
    // back as bestScores[1] and best[7] as bestScores[6]. 12.5 is exact in binary and 0.1 is not,
    // so the second also tests the rounding.
    best[2] = 12.5f;
    best[7] = 0.1f;
    recorder.gameBegan(false, best);
    recorder.record("2500 Enter\n");
    // Both rounds are reported before the Esc key, but their lines follow it in the text: the
    // recorder keeps the summary back until close, and a key line after the summary would be
    // refused.
    recorder.roundPlayed({4, 2, 96.25f, true, 2500, 9000}, {});
    recorder.roundPlayed({1, 3, std::nullopt, false, 9100, 9200}, {});
    recorder.record("9300 Esc\n");
    recorder.close(RunEnd{RunEnding::Quit, 9300});
    return text.text;
}

TEST(RunFile, ARecordedRunReadsBackAsItWasWritten) {
    const std::string text = recordedRun();
    const RunFile run = parseRunFile(text, "run.keys");
    EXPECT_TRUE(text.starts_with("# skordavane run 2\n")) << text;
    EXPECT_EQ(run.header.formatVersion, kRunFormatVersion);
    EXPECT_EQ(run.header.programVersion, programVersion());
    EXPECT_EQ(run.header.rulesVersion, kRulesVersion);
    EXPECT_EQ(run.header.played, "2026-12-25T10:13:46+01:00");
    EXPECT_FALSE(run.header.soundOn);
    EXPECT_EQ(run.header.bestScores[1], 12.5f);
    EXPECT_EQ(run.header.bestScores[6], 0.1f);
    EXPECT_EQ(run.keys.clockSeconds, 12 * 3600 + 5);
    // The checks below index the events, so a wrong count has to stop the test here.
    ASSERT_EQ(run.keys.events.size(), 4u);
    EXPECT_EQ(run.keys.events[0].millisecond, 100);  // typed before the header, kept after it
    EXPECT_EQ(run.keys.events[3].key, "\x1b");
    const std::vector<RoundRecord> rounds = {{4, 2, 96.25f, true, 2500, 9000},
                                             {1, 3, std::nullopt, false, 9100, 9200}};
    EXPECT_EQ(run.rounds, rounds);
    EXPECT_EQ(run.end, (RunEnd{RunEnding::Quit, 9300}));
}

TEST(RunFile, ScoresAreWrittenAsTheShortestDecimalThatReadsBackTheSame) {
    // The values reach for the edges of a float: a tiny and a nearly largest one, a negative,
    // thirds and tenths that binary cannot hold exactly, and 16777216 (2 to the 24th), beyond
    // which whole numbers begin to be skipped.
    for (float value :
         {0.0f, 42.239967f, 1.0f / 3.0f, 1e-7f, 3.4e38f, -2.5f, 16777216.0f, 0.1f, 123456.79f}) {
        const std::string text = shortestDecimal(value);
        // A hand-written format 1 run, which is still read. It also shows that a run needs neither
        // keys nor a summary to parse. The value under test comes first, and seven zeros make up
        // the eight scores the line takes.
        const RunFile run = parseRunFile(
            "# skordavane run 1\n# program 1\n# rules " + std::to_string(kRulesVersion) +
                "\n# played 2026-12-25T10:13:46+01:00\n# sound on\n# best-scores " + text +
                " 0 0 0 0 0 0 0\nclock 12:00:00\n",
            "run.keys");
        // Compared exactly, not nearly: a replay starts from these scores, so the decimal has to
        // give back the very same float.
        EXPECT_EQ(run.header.bestScores[0], value) << text;
    }
    // Reading back the same would also hold for a longer spelling, so these lines pin the text
    // itself: plain digits where they are no longer than an exponent (100, 0.001), an exponent
    // where it is shorter (1e+20).
    EXPECT_EQ(shortestDecimal(42.239967f), "42.239967");
    EXPECT_EQ(shortestDecimal(96), "96");
    EXPECT_EQ(shortestDecimal(100), "100");
    EXPECT_EQ(shortestDecimal(0.001f), "0.001");
    EXPECT_EQ(shortestDecimal(-2.5f), "-2.5");
    EXPECT_EQ(shortestDecimal(1e20f), "1e+20");
}

TEST(RunFile, AKilledRunHasItsKeysAndNoEnd) {
    std::string text = recordedRun();
    // The cut falls just after the line end of '9300 Esc', so the last key is whole and all four
    // keys stay, while both rounds and the end line go.
    text.resize(text.find("# round"));
    const RunFile run = parseRunFile(text, "run.keys");
    EXPECT_EQ(run.keys.events.size(), 4u);
    EXPECT_TRUE(run.rounds.empty());
    EXPECT_FALSE(run.end);
}

// What a file is read as: a run when it has a run's header, else a plain key script; its last
// key, how many rounds and whether it ended, or why it is refused.
std::string readAs(const std::string& text) {
    try {
        const bool isRun = text.starts_with("# skordavane run ");
        const RunFile read = isRun ? parseRunFile(text, "run.keys")
                                   : RunFile{{}, parseKeyScript(text, "keys"), {}, {}};
        // back() needs at least one key, so a text given to this function must keep one. An error
        // is returned as text instead, which then shows up as a mismatch in the caller's
        // comparison.
        const KeyEvent& last = read.keys.events.back();
        return std::to_string(last.millisecond) + " " + last.key + ", " +
               std::to_string(read.rounds.size()) + " rounds" + (read.end ? ", ended" : "");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

// A line cut short as it was written (a full disk) is no part of a run, which ends before it;
// a plain key script, which no recorder writes, keeps its last line as it stands.
TEST(RunFile, ALastLineWithoutItsEndIsCutShortInARunOnly) {
    const std::string run = recordedRun();
    // Keeps the run up to `at` and the first `kept` characters of it: cutAt("9300 Esc", 7) ends in
    // '9300 Es'.
    const auto cutAt = [&run](const std::string& at, std::size_t kept) {
        return run.substr(0, run.find(at) + kept);
    };
    struct Case {
        const char* what;
        std::string text;
        std::string readAs;
    };
    // Some cuts leave a line that would still read well but wrongly, which is why a run drops it.
    // '9300 E' would be the key E instead of Esc, as the last key script case shows, and '# end
    // 930' an end at 930 instead of 9300. Even a run that lacks nothing but its final line end
    // loses its end line. Enter shows as \r and Esc as \x1b.
    const Case cases[] = {
        {"a run whole", run, "9300 \x1b, 2 rounds, ended"},
        {"a run cut in a key's name", cutAt("9300 Esc", 7), "2500 \r, 0 rounds"},
        {"a run cut to a name's first letter", cutAt("9300 Esc", 6), "2500 \r, 0 rounds"},
        {"a run cut in a key's time", cutAt("9300 Esc", 2), "2500 \r, 0 rounds"},
        {"a run cut in a round", cutAt("# round 2", 12), "9300 \x1b, 1 rounds"},
        {"a run cut in its end", cutAt("# end", 9), "9300 \x1b, 2 rounds"},
        {"a run cut before its last line end", run.substr(0, run.size() - 1),
         "9300 \x1b, 2 rounds"},
        {"a key script", "clock 12:00:00\n100 n\n200 T", "200 T, 0 rounds"},
        {"a key script cut to a name's first letter", "clock 12:00:00\n100 n\n200 E",
         "200 E, 0 rounds"},
    };
    for (const Case& test : cases) EXPECT_EQ(readAs(test.text), test.readAs) << test.what;
}

// A replay stops at the run's end line, which one that verifies ends at; a run without one
// gets a machine minute after its last key.
TEST(RunFile, AReplayStopsAtTheRunsEndAndAClaimIsItsEndOrLastKey) {
    // The first key is always at 100, so `lastKey` alone decides how far the keys reach.
    const auto runOf = [](std::optional<RunEnd> end, std::int64_t lastKey) {
        RunFile run;
        run.keys.events = {{100, "n"}, {lastKey, "x"}};
        run.end = end;
        return run;
    };
    struct Case {
        const char* what;
        RunFile run;
        std::int64_t stopMs, claimedMs;
    };
    // A quit at 9300 stops the replay at 9301, one millisecond past its end line, and a closed
    // window at 9300 itself. Without an end the stop is the last key plus 60000: 9000 gives 69000.
    // The claim is the later of end and last key, so a key at 40000000 raises the claim but not
    // the stop.
    const Case cases[] = {
        {"a quit", runOf(RunEnd{RunEnding::Quit, 9300}, 9300), 9301, 9300},
        {"a quit with a key hours after it", runOf(RunEnd{RunEnding::Quit, 9300}, 40'000'000), 9301,
         40'000'000},
        {"a closed window", runOf(RunEnd{RunEnding::Closed, 9300}, 9000), 9300, 9300},
        {"cut short", runOf(std::nullopt, 9000), 69'000, 9000},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(replayStopMs(test.run), test.stopMs) << test.what;
        EXPECT_EQ(claimedLengthMs(test.run), test.claimedMs) << test.what;
    }
}

// Replaces the first `from` in a recorded run by `to`.
std::string changed(const std::string& from, const std::string& to) {
    std::string text = recordedRun();
    const auto at = text.find(from);
    // Without this check, a change in the recorder's wording would leave the run unaltered and the
    // case would test nothing. The error is thrown while the table is built, outside the try block
    // below.
    if (at == std::string::npos) throw std::logic_error("no '" + from + "' in the run");
    return text.replace(at, from.size(), to);
}

struct BadRun {
    const char* what;
    std::string text;
    std::string message;  // a part of the message
};

TEST(RunFile, EveryFaultOfARunHasItsOwnMessage) {
    const std::string rules = "# rules " + std::to_string(kRulesVersion) + "\n";
    const std::vector<BadRun> cases = {
        {"empty", "", "run.keys: the file is empty, not a run"},
        {"a plain key script", "clock 12:00:00\n100 n\n",
         "run.keys:1: not a run: a run begins with '# skordavane run 2'"},
        {"a newer format", changed("run 2\n", "run 3\n"),
         "run.keys:1: the run is in format 3, newer than this program reads (format 2): it "
         "needs a newer skordavane"},
        {"a format that is no number", changed("run 2\n", "run one\n"),
         "the run format's version is not a number"},
        {"other rules", changed(rules, "# rules 999\n"),
         "run.keys:3: the run was played under rules 999 (skordavane " + programVersion() +
             "); this program plays rules " + std::to_string(kRulesVersion)},
        {"a missing header line", changed("# sound off\n", ""),
         "run.keys: the header has no 'sound' line"},
        {"a repeated header line", changed(rules, rules + rules),
         "run.keys:4: a second 'rules' line in the header"},
        {"an unknown header line", changed(rules, rules + "# colour blue\n"),
         "run.keys:4: 'colour' is not a line of a run's header"},
        {"a header line among the keys", changed("120 Enter\n", "120 Enter\n# sound on\n"),
         "run.keys:10: 'sound' is not a line of a run"},
        {"a bad date", changed("2026-12-25T10", "2026-12-25X10"),
         "expected the date and time as 2026-12-25T10:13:46+01:00"},
        {"a sound neither on nor off", changed("sound off", "sound maybe"),
         "expected 'sound on' or 'sound off'"},
        {"seven best scores", changed(" 12.5 0 ", " 12.5 "),
         "the 'best-scores' line takes 8 scores, not 7"},
        {"a best score the score file refuses", changed(" 12.5 ", " 1e39 "),
         "best score 2 ('1e39') is not a score the score file takes"},
        {"a best score that is no number", changed(" 12.5 ", " twelve "),
         "best score 2 ('twelve') is not a score the score file takes"},
        {"no clock line", changed("clock 12:00:05\n", ""), "run.keys: the run has no clock line"},
        {"a bad key", changed("120 Enter", "120 F1"), "run.keys:9: unknown key 'F1'"},
        {"a key after the summary", recordedRun() + "9400 Esc\n",
         "a key or clock line after the run's summary"},
        {"a round out of order", changed("# round 2", "# round 3"), "expected round 2"},
        {"a minigame beyond eight", changed("minigame 4", "minigame 9"),
         "the round's minigame is out of range"},
        {"a malformed round", changed(" best yes", " best"), "a round line is malformed"},
        {"a forged score that is no number", changed("score 96.25", "score lots"),
         "the round's score 'lots' is not a score"},
        {"times that go back", changed("start 9100", "start 8000"), "the round's times go back"},
        {"a line after the end",
         recordedRun() + "# round 3 minigame 1 level 1 left start 1 end 2\n",
         "a line after the run's end"},
        {"an end before the last round", changed("# end 9300", "# end 9000"),
         "the run ends before its last round"},
        {"a line too long", changed("# sound off\n", "# sound off" + std::string(5000, ' ') + "\n"),
         "run.keys:5: the line is longer than 4096 characters"},
    };
    for (const auto& bad : cases) {
        try {
            parseRunFile(bad.text, "run.keys");
            // Adds a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << bad.what << ": read as a run";
        } catch (const RunFileError& error) {
            // Only a part of the message is looked for, since many cases leave out the file name
            // and line. An exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos)
                << bad.what << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace sk
