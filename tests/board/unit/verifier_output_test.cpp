/*
 * Feeds readVerifierOutput() the exit code, standard output and standard error of a verifier and
 * checks the Verdict it makes of them. The output is a line of JSON for the claim, one for each
 * round, and a closing verdict. The exit code picks the broad outcome, the flags in the verdict
 * line refine it, and the message is taken from the verdict line, from standard error or from a
 * fixed text. Anything incomplete or out of order under exit code 0 counts as the verifier's
 * failure, not as the run's.
 */
#include <gtest/gtest.h>

#include "board/verifier.h"

namespace board {
namespace {

// A fingerprint must be exactly 64 hexadecimal digits. The two differ, so that an entry given the
// other round's fingerprint would show.
const std::string kFingerprint1(64, 'a');
const std::string kFingerprint3 = std::string(63, '0') + "f";

// Three rounds go in and two entries come out. Round 2 is marked as left and has no fingerprint,
// so it yields no entry, although the verdict line still counts it among its 3 rounds. Round 3 is
// kept even though it is not a best score: `best` does not decide what is stored.
TEST(VerifierOutput, AVerifiedRunGivesTheRoundsThatDecidedAScore) {
    Verdict verdict = readVerifierOutput(
        0,
        "{\"claimed_ms\":51000}\n"
        "{\"round\":1,\"minigame\":4,\"level\":2,\"score\":96,\"best\":true,\"start_ms\":6120,"
        "\"end_ms\":41770,\"fingerprint\":\"" +
            kFingerprint1 +
            "\"}\n"
            "{\"round\":2,\"minigame\":1,\"level\":1,\"score\":0,\"best\":false,\"start_ms\":"
            "42000,\"end_ms\":43000,\"left\":true}\n"
            "{\"round\":3,\"minigame\":7,\"level\":3,\"score\":12.5,\"best\":false,\"start_ms\":"
            "44000,\"end_ms\":50000,\"fingerprint\":\"" +
            kFingerprint3 +
            "\"}\n"
            "{\"verified\":true,\"rounds\":3,\"machine_ms\":51000}\n",
        "");
    ASSERT_EQ(verdict.kind, Verdict::Kind::Verified) << verdict.message;
    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(verdict.entries.size(), 2u);
    EXPECT_EQ(verdict.entries[0].round, 1);
    EXPECT_EQ(verdict.entries[0].minigame, 4);
    EXPECT_EQ(verdict.entries[0].level, 2);
    EXPECT_EQ(verdict.entries[0].score, 96);
    EXPECT_TRUE(verdict.entries[0].best);
    EXPECT_EQ(verdict.entries[0].fingerprint, kFingerprint1);
    // The second entry is round 3: entries keep the order of the output but not its numbering, so
    // a round is found by its `round` field and not by its index.
    EXPECT_EQ(verdict.entries[1].round, 3);
    // 12.5 has an exact binary form, so an exact comparison holds; it also shows that scores keep
    // their fraction.
    EXPECT_EQ(verdict.entries[1].score, 12.5);
    EXPECT_EQ(verdict.entries[1].fingerprint, kFingerprint3);
    EXPECT_EQ(verdict.machineMs, 51000);
    EXPECT_EQ(verdict.claimedMs, 51000);
}

// Exit code 1 is a run that does not verify, 2 one that was not replayed, 3 an unfinished one.
// Under 2 the flag in the verdict line chooses between OtherRules, TooLong and Refused, and
// without that line the verifier itself has failed. Under 0 the claim must come first, and the
// round lines must match the count: a verdict of 2 rounds with no round line before it is no
// verdict.
TEST(VerifierOutput, EachExitCodeHasItsVerdict) {
    struct Case {
        int code;
        std::string out;
        std::string err;
        Verdict::Kind kind;
        // Null where only the kind matters; the wording is then left unchecked.
        const char* message;
    };
    // The first two rows show where the reason comes from under exit code 1: the verdict line's
    // `difference` if there is one, otherwise standard error without its final newline. Both
    // follow the same opening words.
    const Case cases[] = {
        {1,
         "{\"round\":1,\"minigame\":4,\"level\":2,\"score\":90,\"best\":true,\"start_ms\":1,"
         "\"end_ms\":2}\n{\"verified\":false,\"difference\":\"the file says round 1 ... 96, the "
         "replay round 1 ... 90\"}\n",
         "", Verdict::Kind::Refused,
         "the run does not verify: the file says round 1 ... 96, the replay round 1 ... 90"},
        {1, "", "run.keys: cannot be replayed\n", Verdict::Kind::Refused,
         "the run does not verify: run.keys: cannot be replayed"},
        // Refused before any replay: the verdict line says why, whatever the message's words.
        {2, "{\"verified\":false,\"other_rules\":true}\n",
         "run.keys: the run was played under rules 3; this program plays rules 2\n",
         Verdict::Kind::OtherRules,
         "the run cannot be read: run.keys: the run was played under rules 3; this program plays "
         "rules 2"},
        {2, "{\"verified\":false,\"other_rules\":true}\n",
         "run.keys: format 9 needs a later skordavane\n", Verdict::Kind::OtherRules, nullptr},
        {2, "{\"verified\":false,\"unreadable\":true}\n",
         "run.keys: 'played under rules 3' is not a line of a run's header\n",
         Verdict::Kind::Refused, nullptr},
        {2, "{\"verified\":false,\"too_long\":true}\n",
         "run.keys: its end line or its last key reaches machine millisecond 21600001, past "
         "--longest 21600000: the run is not replayed\n",
         Verdict::Kind::TooLong,
         "the run is longer than the board takes: run.keys: its end line or its last key reaches "
         "machine millisecond 21600001, past --longest 21600000: the run is not replayed"},
        {2, "{\"verified\":false,\"unreadable\":true}\n", "line 3: a malformed header\n",
         Verdict::Kind::Refused, "the run cannot be read: line 3: a malformed header"},
        // Exit 2 without a verdict: the game did not take the board's arguments.
        {2, "", "run.keys: the run was played under rules 3\n", Verdict::Kind::VerifierFailed,
         "the verifier refused its arguments: run.keys: the run was played under rules 3"},
        {3, "{\"verified\":false,\"unfinished\":true}\n", "", Verdict::Kind::Refused,
         "the run is unfinished: it ends before its summary"},
        {0, "{\"round\":1}\n", "", Verdict::Kind::VerifierFailed, nullptr},
        // A round that decided a score is known by its fingerprint, which the board stores.
        {0,
         "{\"round\":1,\"minigame\":4,\"level\":2,\"score\":9,\"best\":true}\n"
         "{\"verified\":true,\"rounds\":1,\"machine_ms\":5}\n",
         "", Verdict::Kind::VerifierFailed, nullptr},
        {0,
         "{\"round\":1,\"minigame\":4,\"level\":2,\"score\":9,\"best\":true,\"fingerprint\":"
         "\"../../etc\"}\n{\"verified\":true,\"rounds\":1,\"machine_ms\":5}\n",
         "", Verdict::Kind::VerifierFailed,
         "the verifier's answer is not understood: a round's fingerprint is not 64 hexadecimal "
         "digits"},
        {0, "not json\n", "", Verdict::Kind::VerifierFailed, nullptr},
        {0, "{\"verified\":true,\"rounds\":2,\"machine_ms\":5}\n", "",
         Verdict::Kind::VerifierFailed, "the verifier's answer has no verdict"},
        // A replay that did not first say what it claims was charged nothing: never stored.
        {0, "{\"verified\":true,\"rounds\":0,\"machine_ms\":5}\n", "",
         Verdict::Kind::VerifierFailed, "the verifier's answer has no claim"},
        {0, "{\"verified\":true,\"rounds\":0,\"machine_ms\":5}\n{\"claimed_ms\":5}\n", "",
         Verdict::Kind::VerifierFailed, nullptr},
        {0, "", "", Verdict::Kind::VerifierFailed, "the verifier's answer has no verdict"},
        {9, "", "", Verdict::Kind::VerifierFailed, "the verifier failed (exit code 9)"},
    };
    for (const Case& c : cases) {
        Verdict verdict = readVerifierOutput(c.code, c.out, c.err);
        // The inputs are printed on a failure, since the rows have no names and several share an
        // exit code.
        EXPECT_EQ(verdict.kind, c.kind) << c.code << " " << c.out << c.err;
        if (c.message) {
            EXPECT_EQ(verdict.message, c.message);
        }
        // Only a verified run may carry entries. The first row prints a round with a score of 90
        // before it is refused, and that round must not come through.
        EXPECT_TRUE(verdict.entries.empty() || verdict.kind == Verdict::Kind::Verified);
    }
}

}  // namespace
}  // namespace board
