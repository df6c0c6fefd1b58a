// --verify proves a run or refuses it: a table of run files, good and bad, each with the exit
// code and the message it must give; and a proof writes nothing anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runs/rules_version.h"
#include "tests/support/headless_session.h"
#include "tests/support/program_result.h"

namespace sk::test {
namespace {

namespace fs = std::filesystem;

const std::string kTourScript = SKORDAVANE_SOURCE_DIR "/tests/data/eight-games.keys";

// A key script played headless from no best scores, kept as a run.
std::string recordedRun(const std::string& script) {
    const std::string keys = temporaryPath("script.keys");
    writeFile(keys, script);
    const std::string path = temporaryPath("run.keys");
    const auto recorded =
        runProgram("--headless --keys " + quoted(keys) + " --score-file " +
                   quoted(temporaryPath("SPSav.dat")) + " --record " + quoted(path));
    if (recorded.exitCode != 0) throw std::runtime_error("the script did not record");
    return readFile(path);
}

// The eight-minigame tour recorded as a run, once for all the cases.
const std::string& recordedTour() {
    static const std::string run = recordedRun(readFile(kTourScript));
    return run;
}

// Alters the first match only, so the pattern decides which round is touched: the first "score 0
// best no" belongs to round 5. An absent pattern throws, since the unaltered tour would be proved
// and the case would test nothing.
std::string replaced(const std::string& from, const std::string& to) {
    std::string text = recordedTour();
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("no '" + from + "' in the run");
    return text.replace(at, from.size(), to);
}

// The tour's header, then the menu from 3 s on until the key `last`, and an end at 5 s.
std::string menuUntil(const std::string& last) {
    const std::string tour = recordedTour();
    return tour.substr(0, tour.find("clock ")) + "clock 12:00:00\n100 n\n150 Enter\n3000 Enter\n" +
           last + "# end 5000 quit\n";
}

// The exit codes expected are 0 for a proved run, 1 for one that differs from its replay, 2 for
// one refused as unreadable and 3 for one that was cut short.
struct VerifyCase {
    const char* what;
    std::string text;
    int exitCode;
    std::string says;  // in standard output's last line, or else in standard error
};

TEST(Verify, ATableOfRunsGoodAndBad) {
    const std::string tour = recordedTour();
    const std::string rules = "# rules " + std::to_string(kRulesVersion) + "\n";
    const std::vector<VerifyCase> cases = {
        {"the recorded tour", tour, 0, R"({"verified":true,"rounds":15,"machine_ms":136500})"},
        {"a round's score forged", replaced("score 25 best yes", "score 26 best yes"), 1,
         R"("difference":"the file says round 7 minigame 4 level 3 score 26 best yes)"},
        {"a best forged", replaced("score 0 best no", "score 0 best yes"), 1,
         "the file says round 5 minigame 3 level 3 score 0 best yes"},
        {"a key moved by a millisecond", replaced("\n36000 Enter\n", "\n36001 Enter\n"), 1,
         "the replay round 3 minigame 2 level 3 score 42.239967 best yes start 21157 end 36001"},
        {"a summary that skips a round", replaced("# round 15 ", "# round 16 "), 2,
         "expected round 15"},
        {"killed in the middle", tour.substr(0, tour.find("\n70000 ")), 3,
         R"({"verified":false,"unfinished":true})"},
        {"cut in the middle of a line", tour.substr(0, tour.find("\n70000 ") + 4), 3,
         R"({"verified":false,"unfinished":true})"},
        {"another rules version", replaced(rules, "# rules 99\n"), 2,
         "the run was played under rules 99"},
        {"a newer format", replaced("# skordavane run 2\n", "# skordavane run 7\n"), 2,
         "the run is in format 7, newer than this program reads"},
        {"a plain key script", tour.substr(tour.find("clock ")), 2, "not a run"},
        {"a line beyond the limit", replaced("# sound on\n", "# sound on" + std::string(5000, ' ')),
         2, "the line is longer than 4096 characters"},
        {"a time beyond the limit", replaced("\n136500 Esc\n", "\n100000000001 Esc\n"), 2,
         "expected a time in milliseconds up to 100000000000"},
        {"scores the score file refuses", replaced("best-scores 0 ", "best-scores 4e38 "), 2,
         "best score 1 ('4e38') is not a score the score file takes"},
        {"an end its replay does not reach, a key hours after it", menuUntil("10000000 x\n"), 1,
         "the file says end 5000 quit, the replay still playing at the run's end"},
    };
    for (const auto& test : cases) {
        const std::string path = temporaryPath("run.keys");
        writeFile(path, test.text);
        const ProgramResult run = runProgram("--verify " + quoted(path));
        EXPECT_EQ(run.exitCode, test.exitCode) << test.what << "\n" << run.errors;
        const std::string where = test.exitCode == 2 ? run.errors : run.output;
        EXPECT_NE(where.find(test.says), std::string::npos) << test.what << "\n" << where;
    }
}

// The tour's script with every key from machine millisecond `fromMs` on moved by `byMs`
// (relative times follow the key before them).
std::string tourMoved(int byMs, std::int64_t fromMs = 0) {
    std::istringstream lines(readFile(kTourScript));
    std::string script;
    for (std::string line; std::getline(lines, line);) {
        std::size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        if (digits > 0 && std::stoll(line.substr(0, digits)) >= fromMs)
            line = std::to_string(std::stoll(line.substr(0, digits)) + byMs) + line.substr(digits);
        script += line + "\n";
    }
    return script;
}

// The fingerprint of each round of a run that decided a score, by its number, as --verify
// prints them; nothing for a run that does not verify.
std::map<int, std::string> scoredFingerprints(const std::string& run) {
    const std::string path = temporaryPath("run.keys");
    writeFile(path, run);
    const ProgramResult verified = runProgram("--verify " + quoted(path));
    std::map<int, std::string> fingerprints;
    if (verified.exitCode != 0) return fingerprints;
    static const std::regex scored(
        R"re(\{"round":(\d+),"minigame":\d+,"level":\d+,"score":.*"fingerprint":"([0-9a-f]{64})"\})re");
    std::istringstream lines(verified.output);
    std::smatch found;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, found, scored)) fingerprints[std::stoi(found[1])] = found[2];
    return fingerprints;
}

// A run copied, its text edited or its keys moved where that changes nothing of its games, plays
// rounds of the same fingerprints: the same games, whoever sends them.
TEST(Verify, ACopyOfARunPlaysRoundsOfTheSameFingerprints) {
    const std::map<int, std::string> tour = scoredFingerprints(recordedTour());
    ASSERT_EQ(tour.size(), 6u) << "the tour's rounds 3, 5, 7, 9, 11 and 13 decide a score";
    const std::string rules = "# rules " + std::to_string(kRulesVersion) + "\n";
    const std::vector<std::pair<const char*, std::string>> copies = {
        {"another day played", std::regex_replace(recordedTour(), std::regex("# played .*"),
                                                  "# played 2031-07-01T09:00:00-04:00")},
        {"another program",
         std::regex_replace(recordedTour(), std::regex("# program .*"), "# program 9.9.9")},
        {"sound off in the header", replaced("# sound on\n", "# sound off\n")},
        {"a score written 25.0", replaced("score 25 best yes", "score 25.0 best yes")},
        {"a blank line appended", recordedTour() + "\n"},
        {"a best the run never plays for, raised",
         replaced("# best-scores 0 0 0 0 0 0 0 0\n", "# best-scores 0 0 0 0 0 0 0 9\n")},
        {"every key a millisecond later", recordedRun(tourMoved(1))},
        {"only the Enter after round 3's GAME-OVER later",
         recordedRun(std::regex_replace(readFile(kTourScript), std::regex("\n36000 Enter\n"),
                                        "\n36100 Enter\n"))},
        {"every key from round 7 on a second later", recordedRun(tourMoved(1000, 53100))},
    };
    for (const auto& [what, copy] : copies) EXPECT_EQ(scoredFingerprints(copy), tour) << what;
}

// Two players' own games from the same clock and no best scores share no fingerprint.
TEST(Verify, AnotherGameFromTheSameClockPlaysRoundsOfOtherFingerprints) {
    const std::map<int, std::string> tour = scoredFingerprints(recordedTour());
    const std::string script = readFile(kTourScript);
    const std::vector<std::pair<const char*, std::string>> others = {
        // Round 3 without its thrusts: the bullets end it sooner, and every round after it
        // draws other numbers.
        {"round 3 played otherwise",
         std::regex_replace(script, std::regex("\n(2[1-9]|3[0-5])\\d{3} Up\n"), "\n")},
        {"the sound refused, which seeds the game a moment earlier",
         std::regex_replace(script, std::regex("\n100 y\n"), "\n100 n\n")},
    };
    for (const auto& [what, other] : others) {
        const std::map<int, std::string> played = scoredFingerprints(recordedRun(other));
        EXPECT_FALSE(played.empty()) << what;
        for (const auto& [round, fingerprint] : played)
            for (const auto& [tourRound, tourFingerprint] : tour)
                EXPECT_NE(fingerprint, tourFingerprint)
                    << what << ": its round " << round << " and the tour's " << tourRound;
    }
}

// A run recorded in format 1: the baby of minigame 7 falls, round 1 ends at GAME-OVER with a
// score of 0 that beats the best of -1 the run started from, round 2 is left with k. Format 1
// summarised both as left.
const std::string kFormat1Run = SKORDAVANE_SOURCE_DIR "/tests/data/format-1-baby-falls.keys";

constexpr const char* kBabyRoundJson =
    R"({"round":1,"minigame":7,"level":1,"score":0,"best":true,"start_ms":4205,"end_ms":12000,)"
    R"("fingerprint":"2bb6b86afbb28e23d7442a0413b6740437483185057417b30050bf7d0c8813a2"})";

TEST(Verify, AFormatOneRunStillProvesAndItsReplayScoresMinigameSeven) {
    const ProgramResult run = runProgram("--verify " + quoted(kFormat1Run));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output,
              std::string(kBabyRoundJson) + "\n" +
                  R"({"round":2,"minigame":7,"level":1,"left":true,"best":false,)"
                  R"("start_ms":12301,"end_ms":12600,"fingerprint":)"
                  R"("76d80164cbe15206a149b2568fadf47dd72d41915ade96eed28ebe490df72cd7"})"
                  "\n"
                  R"({"verified":true,"rounds":2,"machine_ms":13001})"
                  "\n");
}

TEST(Verify, MinigameSevensRoundsCarryTheirScoreAndBestInFormatTwo) {
    const std::string scores = temporaryPath("SPSav.dat");
    writeFile(scores, "0,0,0,0,0,0,-1,0\r\n");
    const std::string path = temporaryPath("baby.keys");
    const auto recorded = runProgram("--headless --keys " + quoted(kFormat1Run) + " --score-file " +
                                     quoted(scores) + " --record " + quoted(path));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.errors;
    const std::string run = readFile(path);
    EXPECT_TRUE(run.starts_with("# skordavane run 2\n")) << run;
    const std::string summary = run.substr(run.find("# round "));
    EXPECT_EQ(summary,
              "# round 1 minigame 7 level 1 score 0 best yes start 4205 end 12000\n"
              "# round 2 minigame 7 level 1 left start 12301 end 12600\n"
              "# end 13001 quit\n");
    const ProgramResult verified = runProgram("--verify " + quoted(path));
    EXPECT_EQ(verified.exitCode, 0) << verified.errors;
    EXPECT_EQ(verified.output.substr(0, verified.output.find('\n')), kBabyRoundJson);
}

// --longest bounds what a run may claim, its end line or its last key; a run that claims more is
// refused before any replay, which would print its rounds and verdict.
TEST(Verify, ARunThatClaimsMoreThanTheLongestIsRefusedUnplayed) {
    const std::string tour = recordedTour();
    const std::string lateKey = replaced("\n136500 Esc\n", "\n136500 Esc\n10000000 x\n");
    struct Case {
        const char* what;
        std::string text;
        std::string longest;
        int exitCode;
        std::string says;  // on standard error, or else in standard output's last line
    };
    const std::string tooLong = "{\"verified\":false,\"too_long\":true}\n";
    const std::vector<Case> cases = {
        {"the tour, as long as it may be", tour, " --longest 136500", 0, R"("verified":true)"},
        {"the tour, a millisecond too long", tour, " --longest 136499", 2,
         "its end line or its last key reaches machine millisecond 136500, past --longest "
         "136499: the run is not replayed"},
        {"a key after the end, past the longest", lateKey, " --longest 9999999", 2,
         "reaches machine millisecond 10000000, past --longest 9999999"},
        {"a key after the end, within the longest", lateKey, " --longest 10000000", 0,
         R"("verified":true)"},
        {"a key after the end, without a longest", lateKey, "", 0, R"("verified":true)"},
        {"one key at the latest time, past the longest", menuUntil("100000000000 x\n"),
         " --longest 21600000", 2, "reaches machine millisecond 100000000000"},
        {"a run cut short within the longest", tour.substr(0, tour.find("\n70000 ") + 1),
         " --longest 70000", 3, R"({"verified":false,"unfinished":true})"},
        {"a longest that is no time", tour, " --longest soon", 2,
         "--longest: expected whole milliseconds"},
    };
    for (const auto& test : cases) {
        const std::string path = temporaryPath("run.keys");
        writeFile(path, test.text);
        const ProgramResult run = runProgram("--verify " + quoted(path) + test.longest);
        EXPECT_EQ(run.exitCode, test.exitCode) << test.what << "\n" << run.errors;
        const std::string where = test.exitCode == 2 ? run.errors : run.output;
        EXPECT_NE(where.find(test.says), std::string::npos) << test.what << "\n" << where;
        // Refused unplayed, a run gets its verdict alone; bad arguments get nothing.
        if (test.exitCode == 2) {
            EXPECT_EQ(run.output, test.longest == " --longest soon" ? "" : tooLong)
                << test.what << ": replayed";
        }
    }
}

// What a caller such as the score board needs before it pays for a replay: a run refused before
// its replay gets only its verdict, which says why (the kind of refusal, not English words);
// --only-finished refuses a run without its end line so; --claim-first says first what a run
// that is replayed claims.
TEST(Verify, ARunRefusedBeforeItsReplayGetsOnlyAVerdictThatSaysWhy) {
    const std::string tour = recordedTour();
    const std::string rules = "# rules " + std::to_string(kRulesVersion) + "\n";
    const std::string killed = tour.substr(0, tour.find("\n70000 ") + 1);
    const std::string refusal = R"({"verified":false,")";
    struct Case {
        const char* what;
        std::string text;
        std::string options;
        int exitCode;
        std::string output;  // all of it, or for a replay its beginning
    };
    const std::vector<Case> cases = {
        {"another rules version", replaced(rules, "# rules 99\n"), "", 2,
         refusal + R"(other_rules":true})"
                   "\n"},
        {"a newer format", replaced("# skordavane run 2\n", "# skordavane run 7\n"), "", 2,
         refusal + R"(other_rules":true})"
                   "\n"},
        {"a rules version that is no number", replaced(rules, "# rules x\n"), "", 2,
         refusal + R"(unreadable":true})"
                   "\n"},
        {"a key after the end line", tour + "140000 Esc\n", " --only-finished --claim-first", 2,
         refusal + R"(unreadable":true})"
                   "\n"},
        {"past the longest", tour, " --longest 1000 --claim-first", 2,
         refusal + R"(too_long":true})"
                   "\n"},
        {"without its end line, only finished", killed, " --only-finished --claim-first", 3,
         refusal + R"(unfinished":true})"
                   "\n"},
        {"without its end line, replayed", killed, "", 3, R"({"round":1,)"},
        {"the tour, its claim first", tour, " --only-finished --claim-first", 0,
         R"({"claimed_ms":136500})"
         "\n"
         R"({"round":1,)"},
        {"the tour, no claim unasked", tour, " --only-finished", 0, R"({"round":1,)"},
    };
    for (const auto& test : cases) {
        const std::string path = temporaryPath("run.keys");
        writeFile(path, test.text);
        const ProgramResult run = runProgram("--verify " + quoted(path) + test.options);
        EXPECT_EQ(run.exitCode, test.exitCode) << test.what << "\n" << run.errors;
        if (test.output.starts_with(refusal)) {
            EXPECT_EQ(run.output, test.output) << test.what;
            EXPECT_NE(run.errors, "") << test.what << ": the reason is on standard error";
        } else {
            EXPECT_TRUE(run.output.starts_with(test.output)) << test.what << "\n" << run.output;
        }
    }
    EXPECT_NE(runProgram("--only-finished").exitCode, 0) << "only with --verify";
}

TEST(Verify, AFileBeyondTheSizeLimitIsRefusedUnread) {
    const std::string path = temporaryPath("huge.keys");
    writeFile(path, recordedTour());
    fs::resize_file(path, 64 * 1024 * 1024 + 1);
    const ProgramResult run = runProgram("--verify " + quoted(path));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("cannot read the run"), std::string::npos) << run.errors;
}

TEST(Verify, AProofWritesNothingAnywhere) {
    const fs::path home = temporaryPath("home");
    fs::create_directories(home);
    const std::string path = (home / "run.keys").string();
    writeFile(path, recordedTour());
    const ProgramResult run = runProgramIn(
        home.string(),
        "HOME=" + quoted(home.string()) + " XDG_DATA_HOME=" + quoted((home / "data").string()) +
            " XDG_CONFIG_HOME=" + quoted((home / "config").string()),
        "--verify run.keys");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(home)) files.push_back(entry.path());
    EXPECT_EQ(files, std::vector<fs::path>{home / "run.keys"});
}

}  // namespace
}  // namespace sk::test
