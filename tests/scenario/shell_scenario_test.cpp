/*
 * Plays whole sessions from timed key scripts, then checks the final screen, the way the session
 * ended and the bytes left in the score file. The first test sets up its own session, the last
 * runs the real program through runFromMenu() to see its exit code and error text, and those
 * between go through play(), which first types the way to the menu. Where a rewritten file must be
 * told from an untouched one, the starting text differs from the form written at quit: commas and
 * a closing carriage return and line feed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/headless_session.h"
#include "tests/support/program_result.h"
#include "tests/support/round_scenario.h"

namespace sk::test {
namespace {

// The keys are appended to those that lead to the menu, so their times must lie after that prefix.
// Without stopAtMs the session has to end by itself, by a quit or a failure; callers whose keys do
// not leave the game pass a time and expect SwitchedOff.
SessionResult play(const std::string& keys, const std::string& scoreFile,
                   std::optional<std::int64_t> stopAtMs = {}) {
    SessionSetup setup;
    setup.keys = std::string(kToTheMenu) + keys;
    setup.scoreFile = scoreFile;
    setup.stopAtMs = stopAtMs;
    return runHeadless(setup);
}

// A score file with the given content in a fresh directory.
std::string scoreFileHolding(const std::string& content) {
    const std::string path = temporaryPath("SPSav.dat");
    writeFile(path, content);
    return path;
}

// The exact bytes a quit writes after a reset, line ending included, since the tests compare whole
// files.
constexpr const char* kZeros = "0,0,0,0,0,0,0,0\r\n";

// The Enter at 2000 falls while the title tune is playing. It must neither cut the tune short,
// hence the full count of 13 tones, nor get lost, hence the menu at 6000.
TEST(ShellScenario, WithSoundOnTheTitlePlaysItsTuneAndEnterTypedMeanwhileOpensTheMenu) {
    SessionSetup setup;
    setup.keys = "100 y\n+50 Enter\n2000 Enter\n";
    setup.stopAtMs = 6000;
    const SessionResult result = runHeadless(setup);
    EXPECT_EQ(result.tones.size(), 13u);
    EXPECT_EQ(rowText(result.screen, 3), std::string(10, ' ') + "Minigame Selection");
}

TEST(ShellScenario, EscOnTheMenuWritesTheScoresBackEvenWhenNothingChanged) {
    // Spaces and a line break separate the numbers here, so the comma form found at the end proves
    // that the file was written although no score changed.
    const std::string file = scoreFileHolding("1 2 3 4\n5 6 7 8");
    const SessionResult result = play("4000 Esc\n", file);
    ASSERT_EQ(result.end, SessionEnd::Quit);
    EXPECT_EQ(rowText(result.screen, 3), std::string(10, ' ') + "Minigame Selection");
    // The best scores stand two rows apart: minigame 1 on row 6, minigame 8 on row 6 + 7 * 2 = 20.
    EXPECT_EQ(result.screen.characterAt(6, 32), '1');
    EXPECT_EQ(result.screen.characterAt(20, 32), '8');
    EXPECT_EQ(readFile(file), "1,2,3,4,5,6,7,8\r\n");
}

TEST(ShellScenario, ClearedScoresReachTheFileOnlyThroughQuit) {
    const std::string old = ".5,0,0,0,0,0,0,-3\r\n";
    struct Case {
        const char* keys;
        std::optional<std::int64_t> stopAtMs;
        SessionEnd end;
        std::string file;
    };
    // Both cases clear the scores with r. Only the first goes on to Esc; the second is switched
    // off at 5000 and must leave the old text byte for byte.
    const Case cases[] = {
        {"4000 r\n4200 Esc\n", {}, SessionEnd::Quit, kZeros},
        {"4000 r\n", 5000, SessionEnd::SwitchedOff, old},
    };
    for (const Case& c : cases) {
        const std::string file = scoreFileHolding(old);
        const SessionResult result = play(c.keys, file, c.stopAtMs);
        EXPECT_EQ(result.end, c.end) << c.keys;
        EXPECT_EQ(readFile(file), c.file) << c.keys;
    }
}

TEST(ShellScenario, TheResetClearsEveryBestTheFileCanHoldHoweverManyItsDigits) {
    // Scores of more significant digits than the game writes, large and small, and at the ends
    // of what the file takes.
    const char* const files[] = {
        "3.14159265,2,3,4,5,6,7,8\r\n",
        "5,0.5,-3,12345678,0,0,0,0\r\n",
        "123456789,-0.000123456789,1e30,9999999999,8589934593,0,0,1.00000011920928955\r\n",
        "3.39999999e38,-3.39999999e38,1.17549435e-38,1.4e-45,0,0,0,0\r\n",
    };
    for (const char* content : files) {
        const std::string file = scoreFileHolding(content);
        // A best that was only nearly cleared, leaving a tiny remainder, would be written as
        // something other than 0 and fail the comparison with kZeros.
        EXPECT_EQ(play("4000 r\n4200 Esc\n", file).end, SessionEnd::Quit) << content;
        EXPECT_EQ(readFile(file), kZeros) << content;
    }
}

TEST(ShellScenario, WithoutAScoreFileTheGameStartsAtZeroAndCreatesItAtQuit) {
    const std::string quit = temporaryPath("SPSav.dat");
    const SessionResult quitted = play("4000 Esc\n", quit);
    EXPECT_EQ(quitted.end, SessionEnd::Quit);
    EXPECT_EQ(quitted.screen.characterAt(6, 32), '0');
    EXPECT_EQ(readFile(quit), kZeros);

    // A second path of its own, so that the file made by the quit above cannot be mistaken for one
    // made by this run.
    const std::string off = temporaryPath("SPSav.dat");
    EXPECT_EQ(play("", off, 5000).end, SessionEnd::SwitchedOff);
    EXPECT_FALSE(std::filesystem::exists(off));
}

TEST(ShellScenario, AnUnreadableScoreFileStopsTheGameBeforeTheTitleAndIsKept) {
    // One text has too few numbers, the other has eight items of which one is no number. Both must
    // be refused as a whole, with the path in the message, rather than filled up with zeros and
    // later saved over the player's file.
    for (const char* content : {"1,2,3\r\n", "1,2,x,4,5,6,7,8\r\n"}) {
        const std::string file = scoreFileHolding(content);
        const SessionResult result = play("4000 Esc\n", file);
        ASSERT_EQ(result.end, SessionEnd::Failed) << content;
        EXPECT_NE(result.failure.find(file), std::string::npos) << result.failure;
        // The speed measurement before the title runs in this mode too, so finding it still set
        // shows that the session stopped before the title changed it.
        EXPECT_EQ(result.screen.mode(), ScreenMode::Mode13) << "no title screen";
        EXPECT_EQ(readFile(file), content);
    }
}

// Down, Right, Enter: minigame 2 at level 2.
constexpr const char* kStartSecondAtLevelTwo = "4000 Down\n+100 Right\n+100 Enter\n";

// The menu starts on minigame 1 at level 1, so one Down and one Right each lead to 2. The missing
// heading shows that the menu has really been left.
TEST(ShellScenario, EnterOnTheMenuStartsTheChosenMinigameAtTheChosenLevel) {
    const SessionResult result = play(kStartSecondAtLevelTwo, "", 6000);
    EXPECT_EQ(result.state.shared.currentGame, 2);
    EXPECT_EQ(result.state.shared.level, 2);
    EXPECT_NE(rowText(result.screen, 3), std::string(10, ' ') + "Minigame Selection");
}

// Both runs load the numbers separated by spaces. Esc saves, so its file comes back with commas; k
// only returns to the menu, so its file keeps the spaces. The stop at 8000 is a backstop in the
// first run and the expected end in the second.
TEST(ShellScenario, EscInTheArenaQuitsAndKBringsBackTheMenuOnTheFirstMinigame) {
    const std::string loaded = "1 2 3 4 5 6 7 8";
    const std::string esc = scoreFileHolding(loaded);
    const SessionResult quitted =
        play(std::string(kStartSecondAtLevelTwo) + "6000 Esc\n", esc, 8000);
    EXPECT_EQ(quitted.end, SessionEnd::Quit);
    EXPECT_EQ(readFile(esc), "1,2,3,4,5,6,7,8\r\n");

    const std::string k = scoreFileHolding(loaded);
    const SessionResult reset = play(std::string(kStartSecondAtLevelTwo) + "6000 k\n", k, 8000);
    EXPECT_EQ(reset.end, SessionEnd::SwitchedOff);
    EXPECT_EQ(rowText(reset.screen, 3), std::string(10, ' ') + "Minigame Selection");
    EXPECT_EQ(reset.screen.characterAt(6, 8), 16) << "the pointer beside minigame 1";
    EXPECT_EQ(reset.screen.characterAt(22, 31), '1');
    EXPECT_EQ(readFile(k), loaded);
}

// No stop time is given: the Enter at 7000 has to end the session itself. The file starts without
// a line ending, so the one found afterwards shows that leaving through the credits saves as Esc
// does.
TEST(ShellScenario, CreditsFromTheArenaEndWithEnterAndAQuit) {
    const std::string file = scoreFileHolding("1,2,3,4,5,6,7,8");
    const SessionResult result = play("4000 Enter\n5000 c\n7000 Enter\n", file);
    ASSERT_EQ(result.end, SessionEnd::Quit);
    EXPECT_EQ(rowText(result.screen, 1), "       CREDITS:");
    EXPECT_EQ(readFile(file), "1,2,3,4,5,6,7,8\r\n");
}

// Runs the game program itself headless from the menu on.
ProgramResult runFromMenu(const std::string& keys, const std::string& scoreFile) {
    // The program takes its keys from a file, so the same script text that play() would pass in
    // memory is written out first.
    const std::string keyFile = temporaryPath("keys.txt");
    writeFile(keyFile, std::string(kToTheMenu) + keys);
    return runProgram("--headless --keys " + quoted(keyFile) + " --score-file " +
                      quoted(scoreFile));
}

TEST(ShellScenario, TheProgramEndsWithExitCodeOneWhenTheScoresCannotBeKept) {
    const std::string old = "1,2,3,4,5,6,7,8\r\n";

    const std::string malformed = scoreFileHolding("1,2,three\r\n");
    const ProgramResult unreadable = runFromMenu("4000 Esc\n", malformed);
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_NE(unreadable.errors.find(malformed), std::string::npos) << unreadable.errors;
    EXPECT_EQ(readFile(malformed), "1,2,three\r\n");

    // A score file marked read-only is kept as it is, even by the superuser.
    const std::string blocked = scoreFileHolding(old);
    // permissions() replaces the whole mode by default, so naming just the read bits also takes
    // the write bits away.
    std::filesystem::permissions(blocked, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::group_read |
                                              std::filesystem::perms::others_read);
    // The reset makes the scores in memory differ from the file, so the old text found afterwards
    // means that nothing was written, not that the same numbers were.
    const ProgramResult unsaved = runFromMenu("4000 r\n4200 Esc\n", blocked);
    EXPECT_EQ(unsaved.exitCode, 1);
    EXPECT_NE(unsaved.errors.find(blocked + " is read-only"), std::string::npos) << unsaved.errors;
    EXPECT_EQ(readFile(blocked), old);

    // The same keys on a writable file end with 0, which ties the exit code 1 above to the file's
    // permissions and not to the script.
    const std::string fine = scoreFileHolding(old);
    EXPECT_EQ(runFromMenu("4000 r\n4200 Esc\n", fine).exitCode, 0);
    EXPECT_EQ(readFile(fine), kZeros);
}

}  // namespace
}  // namespace sk::test
