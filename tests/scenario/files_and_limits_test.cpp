// The program against what a careless user or an attacker gives it: outputs that name one file,
// outputs that cannot be written, inputs that are not files, times beyond any run, stop signals
// and kills at random moments, and two programs saving one score file at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/headless_session.h"
#include "tests/support/program_result.h"

namespace sk::test {
namespace {

// The numbers are parted by spaces, while a save writes commas and ends the line with CR LF. A
// file that was rewritten with the same scores therefore still differs from one that was left
// alone.
constexpr const char* kOld = "1 2 3 4 5 6 7 8\n";
// A time with a plus counts on from the key before it, so the first Enter falls at 150 ms. The
// scripts built on this text go on from 4000 ms, a second after the Enter that passes the title.
constexpr const char* kToTheMenu = "100 n\n+50 Enter\n3000 Enter\n";
// A quit on the menu after the reset: the save writes eight zeros.
constexpr const char* kResetAndQuit = "100 n\n+50 Enter\n3000 Enter\n4000 r\n4200 Esc\n";
constexpr const char* kZeros = "0,0,0,0,0,0,0,0\r\n";

// A folder of its own holding a score file and a key script, both in known states.
struct Place {
    // The name x serves only to learn the folder that temporaryPath hands out. The tests that
    // compare names() with an exact set, some of them in a loop, count on getting a new and empty
    // folder for every Place.
    Place() : folder(std::filesystem::path(temporaryPath("x")).parent_path().string()) {
        writeFile(scores, kOld);
        writeFile(keys, std::string(kToTheMenu) + "4000 Esc\n");
    }
    std::string at(const std::string& name) const { return folder + "/" + name; }
    // Looks at the top level only, hidden names included, so that a temporary file left behind by
    // a save shows up in the comparison.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }
    // Every file and link in the folder and below, with what it holds or where it leads.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> found;
        // The iterator lists a link to a folder but does not walk into it, so what lies behind the
        // link is not entered a second time under the link's name.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().string().substr(folder.size());
            // Has to be asked first, because is_regular_file follows links. A link to a file would
            // otherwise be entered with the file's content, and a link that leads nowhere would
            // come out as a folder.
            if (entry.is_symlink())
                found[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                found[name] = readFile(entry.path().string());
            else
                found[name] = "(folder)";
        }
        return found;
    }

    // Must stay ahead of the two paths below: members are initialised in the order they are
    // declared, and at() reads this one to build the others.
    std::string folder;
    std::string scores = at("SPSav.dat");
    std::string keys = at("run.keys");
};

// One command line that has to be refused because two of its paths lead to the same file.
struct Refusal {
    const char* name;
    std::string arguments;  // after --score-file SCORES; {K} is the key script
    // The words the message must use for the two paths, each looked for with a space after it.
    std::vector<std::string> named;
    // What the folder holds besides the score file and the key script.
    std::function<void(const Place&)> prepare = [](const Place&) {};
    bool window = false;  // a window's run, with its settings file, else headless
};

std::string expand(std::string text, const Place& place) {
    // The first entry spells out its type so that the braced entries after it can be converted to
    // the same pair.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{S}", place.scores},
                                      {"{K}", place.keys},
                                      {"{D}", place.folder}}) {
        // Searches from the front again after every replacement, until the mark is gone. A value
        // must therefore not contain its own mark, or the loop would not end.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), value);
    }
    return text;
}

// A settings file of the player's, in the place a window's run with XDG_CONFIG_HOME={D} uses.
void settingsFileIn(const Place& place) {
    std::filesystem::create_directories(place.at("skordavane"));
    writeFile(place.at("skordavane/skordavane.conf"), "volume = 40\n");
}

// Takes its cases from the Pairs list below, where each Refusal becomes a test of its own.
class OutputsNamingOneFile : public ::testing::TestWithParam<Refusal> {};

TEST_P(OutputsNamingOneFile, AreRefusedBeforeAnythingIsReadOrWritten) {
    const Place place;
    std::filesystem::create_symlink(place.scores, place.at("link.dat"));
    GetParam().prepare(place);
    // Taken after prepare, so the links and folders a case lays out belong to the state that must
    // survive. The same listing at the end shows that the run created no output, wrote through no
    // link and changed no file.
    const auto before = place.contents();
    const std::string run = GetParam().window ? "" : "--headless ";
    // XDG_CONFIG_HOME points into the place, so a window's run looks for its settings at
    // skordavane/skordavane.conf in there and not in the home of whoever runs the tests.
    const ProgramResult result = runProgramIn(
        place.folder, "XDG_CONFIG_HOME=" + quoted(place.folder),
        run + "--score-file " + quoted(place.scores) + " " + expand(GetParam().arguments, place));
    EXPECT_EQ(result.exitCode, 2) << result.errors;
    for (const auto& option : GetParam().named)
        EXPECT_NE(result.errors.find(option + " "), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("name the same file"), std::string::npos) << result.errors;
    EXPECT_EQ(place.contents(), before);
}

// The cases go from the same path given twice, through two spellings of it, to links, including
// links whose target does not exist yet, and end with the settings file of a window's run. The
// function at the end turns the case's name into the test's name, so it may hold only letters,
// digits and underscores and must not occur twice.
INSTANTIATE_TEST_SUITE_P(
    Pairs, OutputsNamingOneFile,
    ::testing::Values(
        Refusal{"RecordOverScores", "--record {S}", {"--score-file", "--record"}},
        Refusal{"AudioOverScores", "--audio-out {S}", {"--score-file", "--audio-out"}},
        Refusal{"ScreenshotOverScores", "--screenshot 0:{S}", {"--score-file", "--screenshot"}},
        Refusal{"RecordAndAudio", "--record {D}/x --audio-out {D}/x", {"--record", "--audio-out"}},
        Refusal{"RecordOverKeys", "--keys {K} --record {K}", {"--keys", "--record"}},
        Refusal{"ScreenshotOverKeys", "--keys {K} --screenshot 5:{K}", {"--keys", "--screenshot"}},
        Refusal{"OnePlaceTwoSpellings",
                "--record {D}/./y --audio-out {D}//y",
                {"--record", "--audio-out"}},
        Refusal{"ThroughALink", "--record {D}/link.dat", {"--score-file", "--record"}},
        Refusal{"TwoScreenshots",
                "--screenshot 1:{D}/a.png --screenshot 2:{D}/a.png",
                {"--screenshot", "--screenshot"}},
        Refusal{"ALinkToNothingAndWhatItNames",
                "--record {D}/y --audio-out {D}/x",
                {"--record", "--audio-out"},
                [](const Place& place) { std::filesystem::create_symlink("x", place.at("y")); }},
        Refusal{"ALinkToNothingThroughALinkedFolder",
                "--audio-out {D}/real/x --record {D}/y",
                {"--audio-out", "--record"},
                [](const Place& place) {
                    // Here y leads to alias/x and alias leads to real, so y means real/x, the very
                    // path given to --audio-out. Since real/x does not exist, comparing existing
                    // files is not enough; the links have to be followed by name.
                    std::filesystem::create_directory(place.at("real"));
                    std::filesystem::create_directory_symlink("real", place.at("alias"));
                    std::filesystem::create_symlink("alias/x", place.at("y"));
                }},
        Refusal{"ALinkToTheScoreFilesPlaceBeforeThereIsOne",
                "--record {D}/to-scores",
                {"--score-file", "--record"},
                [](const Place& place) {
                    // With the score file gone, the link leads to the place where the first save
                    // would create it. The target is relative, so it is resolved in the link's own
                    // folder.
                    std::filesystem::remove(place.scores);
                    std::filesystem::create_symlink("SPSav.dat", place.at("to-scores"));
                }},
        Refusal{"RecordOverTheSettingsInAWindow",
                "--record {D}/skordavane/skordavane.conf",
                {"the settings file", "--record"},
                settingsFileIn,
                true},
        Refusal{"AudioThroughALinkToTheSettingsBeforeThereIsOneInAWindow",
                "--audio-out {D}/to-settings",
                {"the settings file", "--audio-out"},
                [](const Place& place) {
                    // The folder is made but the settings file is not, so the link names a file
                    // that a window's run would only create later.
                    std::filesystem::create_directories(place.at("skordavane"));
                    std::filesystem::create_symlink("skordavane/skordavane.conf",
                                                    place.at("to-settings"));
                },
                true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both outputs name one path, yet the run must end with 0: the refusal of shared paths does not
// extend to a device such as /dev/null, which keeps nothing that one output could overwrite for
// the other.
TEST(OutputsOnADevice, MayShareIt) {
    const Place place;
    const ProgramResult run =
        runProgram("--headless --stop-at 2000 --score-file " + quoted(place.scores) +
                   " --record /dev/null --audio-out /dev/null");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(OutputsThatCannotBeWritten, StopWithTheSystemsReasonWhileTheGameGoesOn) {
    // The game's own end, without any output: the reset, saved at the quit.
    const Place alone;
    // This run gives the measure for the ones below: the same keys without a failing output must
    // turn the old scores into eight zeros.
    writeFile(alone.keys, kResetAndQuit);
    const std::string arguments = "--headless --keys ";
    ASSERT_EQ(runProgram(arguments + quoted(alone.keys) + " --score-file " + quoted(alone.scores))
                  .exitCode,
              0);
    const std::string saved = readFile(alone.scores);
    ASSERT_EQ(saved, kZeros);
    // Opening /dev/full succeeds and writing to it fails with the error for a full disk, so the
    // failure comes while the game runs and not when the arguments are checked.
    const std::string message = "skordavane: cannot write /dev/full: No space left on device\n";
    for (const char* output :
         {"--record /dev/full", "--audio-out /dev/full", "--screenshot 500:/dev/full"}) {
        // A new place for each output brings back the old scores, so the zeros found afterwards
        // were saved by this very run.
        const Place place;
        writeFile(place.keys, kResetAndQuit);
        const ProgramResult run = runProgram(arguments + quoted(place.keys) + " --score-file " +
                                             quoted(place.scores) + " " + output);
        // The lost output decides the exit code, even though the game itself came to its quit and
        // saved.
        EXPECT_EQ(run.exitCode, 1) << output << "\n" << run.errors;
        // Said once, when it happened; the game went on to its quit and saved as it would have.
        EXPECT_EQ(run.errors, message) << output;
        EXPECT_EQ(readFile(place.scores), saved) << output;
        EXPECT_EQ(place.names(), (std::set<std::string>{"SPSav.dat", "run.keys"})) << output;
    }
}

// A plain open of a FIFO for writing blocks until somebody opens it for reading, and nobody does
// here. The run must notice this for all three outputs and end with code 2, or the test would
// hang.
TEST(OutputsThatCannotBeWritten, AFifoNobodyReadsIsAUsageErrorNotAWait) {
    const Place place;
    ASSERT_EQ(::mkfifo(place.at("fifo").c_str(), 0600), 0);
    for (const std::string output : {"--screenshot 50:", "--record ", "--audio-out "}) {
        const ProgramResult run =
            runProgram("--headless --stop-at 100 --score-file " + quoted(place.scores) + " " +
                       output + quoted(place.at("fifo")));
        EXPECT_EQ(run.exitCode, 2) << output;
        EXPECT_NE(run.errors.find("nobody reads it"), std::string::npos) << run.errors;
    }
}

// One path that exists in the wrong form or cannot be reached, with the exit code and a part of
// the message it must lead to.
struct BadInput {
    const char* name;
    std::string option;  // --keys or --score-file
    std::string path;    // {D} is the place's folder
    // In the cases below it is 2 for a key script, which counts as a usage error, and 1 for a
    // score file.
    int exitCode;
    const char* message;
};

class InputsThatAreNotFiles : public ::testing::TestWithParam<BadInput> {};

// The option under test gets the bad path and the other one a good file, so the refusal can only
// come from the path in question. Coming back at all is part of the result: reading a FIFO without
// a writer would block, and /dev/zero has no end.
TEST_P(InputsThatAreNotFiles, AreRefusedAtOnceWithAClearMessage) {
    const Place place;
    ::mkfifo(place.at("fifo").c_str(), 0600);
    const std::string path = expand(GetParam().path, place);
    std::string arguments = "--headless --stop-at 5000 " + GetParam().option + " " + quoted(path);
    if (GetParam().option == "--keys")
        arguments += " --score-file " + quoted(place.scores);
    else
        arguments += " --keys " + quoted(place.keys);
    const ProgramResult run = runProgram(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.errors;
    EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
    EXPECT_EQ(readFile(place.scores), kOld);
}

// ScoresInAFile uses the score file as if it were a folder: its path ends in SPSav.dat/SPSav.dat,
// and the first of the two is a regular file. That file must still hold the old scores afterwards.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InputsThatAreNotFiles,
    ::testing::Values(BadInput{"KeysFifo", "--keys", "{D}/fifo", 2, "it is a FIFO, not a file"},
                      BadInput{"KeysDevZero", "--keys", "/dev/zero", 2,
                               "it is a device, not a file"},
                      BadInput{"ScoresFifo", "--score-file", "{D}/fifo", 1,
                               "cannot read the score file: it is a FIFO, not a file"},
                      BadInput{"ScoresDevZero", "--score-file", "/dev/zero", 1,
                               "cannot read the score file: it is a device, not a file"},
                      BadInput{"ScoresFolder", "--score-file", "{D}", 1,
                               "cannot read the score file: it is a folder, not a file"},
                      BadInput{"ScoresInAMissingFolder", "--score-file", "{D}/gone/SPSav.dat", 1,
                               "/SPSav.dat: the folder "},
                      BadInput{"ScoresInAFile", "--score-file", "{D}/SPSav.dat/SPSav.dat", 1,
                               "/SPSav.dat is not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScoreFileLimits, OnlyItsFirst65536BytesAreRead) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        int exitCode;
        const char* message;
    };
    // The limit falls differently in the three files. The first has no number at all, the second
    // has its eight within the first 16 characters and loads, and in the third a single item runs
    // on past the limit, so it cannot be completed.
    const Case cases[] = {
        {"a sparse 4 GiB of NUL bytes",
         [](const std::string& scores) {
             writeFile(scores, "");
             // The suffix makes the shift 64 bits wide, as 4 GiB does not fit into an int. Growing
             // the file this way leaves a hole that reads as NUL bytes and takes up hardly any
             // disk space.
             std::filesystem::resize_file(scores, 4ull << 30);
         },
         1, "SPSav.dat: no eight numbers in its first 65536 bytes"},
        {"eight numbers, then 20 MB of anything",
         [](const std::string& scores) {
             writeFile(scores, "1 2 3 4 5 6 7 8 " + std::string(20'000'000, 'x'));
         },
         0, ""},
        {"an item of 20 MB",
         [](const std::string& scores) { writeFile(scores, std::string(20'000'000, '7')); }, 1,
         "SPSav.dat: no eight numbers in its first 65536 bytes"},
    };
    for (const Case& c : cases) {
        const Place place;
        c.make(place.scores);
        // The size stands in for the content in the later comparison, because reading back 4 GiB
        // would take far too long.
        const auto size = std::filesystem::file_size(place.scores);
        const auto start = std::chrono::steady_clock::now();
        const ProgramResult run = runProgram("--headless --keys " + quoted(place.keys) +
                                             " --score-file " + quoted(place.scores));
        // A generous bound that a run which works through the whole file, instead of stopping at
        // the limit, is likely to miss.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.name << ": " << run.errors;
        // Keeps the message from quoting the item it could not read, which may be 20 MB long.
        EXPECT_LT(run.errors.size(), 300u) << c.name;
        // Left as it was, whatever it held; a file that loaded is saved at the quit.
        if (c.exitCode != 0) {
            EXPECT_EQ(std::filesystem::file_size(place.scores), size) << c.name;
        }
    }
}

// A key script that must be refused, and a part of the message that says why.
struct BadScript {
    const char* name;
    std::string text;
    const char* message;
};

class KeyScriptsBeyondTheLimits : public ::testing::TestWithParam<BadScript> {};

// A script of quoted texts typing `keys` keys in all, 4000 to a line.
std::string manyQuotedKeys(std::size_t keys) {
    std::string script;
    for (std::size_t left = keys; left > 0;) {
        // With the time, the quotes and the space a full line comes to 4005 characters, below the
        // 4096 a script line may have. A million keys make 250 such lines, and one key more starts
        // a line of its own.
        const std::size_t here = std::min<std::size_t>(left, 4000);
        script += "+1 \"" + std::string(here, 'a') + "\"\n";
        left -= here;
    }
    return script;
}

// The highest count that is accepted; MoreKeysThanAnyRun below has one key more and is refused.
// The stop at 100 ms spares the run from typing them all.
TEST(KeyScriptsWithinTheLimits, AMillionKeysAreAScript) {
    const Place place;
    writeFile(place.keys, manyQuotedKeys(1'000'000));
    const ProgramResult run = runProgram("--headless --stop-at 100 --keys " + quoted(place.keys) +
                                         " --score-file " + quoted(place.scores));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST_P(KeyScriptsBeyondTheLimits, AreUsageErrorsWithShortMessages) {
    const Place place;
    writeFile(place.keys, GetParam().text);
    const ProgramResult run = runProgram("--headless --keys " + quoted(place.keys) +
                                         " --score-file " + quoted(place.scores));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
    EXPECT_LT(run.errors.size(), 300u) << run.errors.substr(0, 300);
    // The message may go to a terminal, so bytes from the script must not reach it as they are.
    // Anything but a line end has to be printable ASCII, which is why the RawBytes case expects
    // its bytes spelled out as \x00, \xFF and \xFE.
    for (const char c : run.errors)
        EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 127)) << static_cast<int>(c);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyScriptsBeyondTheLimits,
    ::testing::Values(BadScript{"HugeUnknownKey", "100 " + std::string(10'000'000, 'Q') + "\n",
                                "run.keys:1: the line is longer than 4096 characters"},
                      BadScript{"HugeQuotedText", "100 \"" + std::string(10'000'000, 'a') + "\"\n",
                                "run.keys:1: the line is longer than 4096 characters"},
                      BadScript{"LongUnknownKey", "100 " + std::string(4000, 'Q') + "\n",
                                "unknown key 'QQQQQQQQQQ"},
                      BadScript{"RawBytes", std::string("100 ab\0\xff\xfe\n", 10),
                                "unknown key 'ab\\x00\\xFF\\xFE'"},
                      BadScript{"FifteenDigits", "999999999999999 Enter\n",
                                "run.keys:1: expected a time in milliseconds up to 100000000000"},
                      BadScript{"NearOverflow", "9223372036854 Enter\n",
                                "run.keys:1: expected a time"},
                      BadScript{"PastTheLimitByAdding", "100000000000 Enter\n+1 Enter\n",
                                "run.keys:2: the time comes after the latest a script can name"},
                      BadScript{"MoreKeysThanAnyRun", manyQuotedKeys(1'000'001),
                                "run.keys: more than 1000000 keys"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyScriptsBeyondTheLimits, AScriptLargerThanTheCapIsRefusedUnread) {
    const Place place;
    writeFile(place.keys, "");
    // 65 MiB are 68157440 bytes, just above the cap of 67108864, which is 64 MiB.
    std::filesystem::resize_file(place.keys, 65 * 1024 * 1024);  // sparse: no disk spent
    const ProgramResult run = runProgram("--headless --keys " + quoted(place.keys) +
                                         " --score-file " + quoted(place.scores));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("is larger than 67108864 bytes"), std::string::npos) << run.errors;
}

TEST(CommandLineLimits, TimesBeyondTheLimitAndEmptyPathsAreUsageErrors) {
    const Place place;
    // The limit itself is a valid time, so 100000000001 is the first value above it. The value 1e3
    // is refused although it could be read as a number, because only whole milliseconds written as
    // digits count.
    const std::pair<std::string, const char*> cases[] = {
        {"--stop-at -1", "--stop-at: expected whole milliseconds from 0 to 100000000000, not '-1'"},
        {"--stop-at 1e3", "not '1e3'"},
        {"--stop-at 9300000000000", "from 0 to 100000000000"},
        {"--stop-at 100000000001", "from 0 to 100000000000"},
        {"--screenshot 9300000000000:" + quoted(place.at("a.png")),
         "with MS in whole milliseconds"},
        {"--score-file ''", "--score-file: the path is empty"},
    };
    for (const auto& [arguments, message] : cases) {
        // The case about --score-file brings its own; all others get the place's file, so that
        // they fail for the time alone.
        const ProgramResult run =
            runProgram("--headless --keys " + quoted(place.keys) + " " +
                       (arguments.rfind("--score-file", 0) == 0
                            ? arguments
                            : arguments + " --score-file " + quoted(place.scores)));
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.errors.find(message), std::string::npos) << arguments << "\n" << run.errors;
        EXPECT_LT(run.errors.size(), 200u) << run.errors;
    }
    EXPECT_EQ(readFile(place.scores), kOld);
}

// Zero is a time like any other and does not mean that no stop was given. The screenshot due at 0
// must still be written before the run ends, while the keys, the first of them at 100 ms, are not
// reached.
TEST(CommandLineLimits, StopAtZeroIsARunThatEndsAtOnce) {
    const Place place;
    const std::string shot = place.at("first.png");
    const ProgramResult run =
        runProgram("--headless --stop-at 0 --keys " + quoted(place.keys) + " --score-file " +
                   quoted(place.scores) + " --screenshot 0:" + quoted(shot));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(readFile(place.scores), kOld);
    // A PNG file begins with one byte that is not a letter, followed by the letters PNG.
    EXPECT_EQ(readFile(shot).substr(1, 3), "PNG");
}

// Whether the screenshot at `path` has been written, not only probed: the start-up's check that
// it can be written makes an empty file for a moment, before the stop signals are watched.
bool screenshotWritten(const std::string& path) {
    // With an error code a file that is not there yet counts as not written; the other form of
    // file_size would throw and end the waiting loop.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

// Starts a headless run with a long script, and returns once it is past the reset: the
// screenshot due after it has been written.
pid_t runPastTheReset(const Place& place) {
    // The reset at 4000 ms changes the scores in memory, and the quit that would save them comes
    // 100 machine minutes into the script. That leaves the caller time to send its signal in
    // between.
    writeFile(place.keys, std::string(kToTheMenu) + "4000 r\n6000000 Esc\n");
    // Gets a temporary path of its own rather than one in the place, whose names the callers
    // compare with an exact set.
    const std::string sign = temporaryPath("past-the-reset.png");
    const pid_t program = startProgram({"--headless", "--keys", place.keys, "--score-file",
                                        place.scores, "--screenshot", "4100:" + sign});
    // The limit is in real time and lets a run that hangs fail the test. The process is returned
    // even then, so the caller can still signal it and wait for its end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!screenshotWritten(sign) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(screenshotWritten(sign)) << "the run never reached the reset";
    return program;
}

// The scores were already reset in memory when the signal came, so finding the old ones in the
// file shows that switching off does not save. The exit code is 0 all the same, and no temporary
// file may stay behind.
TEST(StopSignals, HeadlessTheRunIsSwitchedOffAndNothingIsSaved) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const Place place;
        const pid_t program = runPastTheReset(place);
        ::kill(program, signal);
        EXPECT_EQ(waitForProgram(program), 0) << signal;
        EXPECT_EQ(readFile(place.scores), kOld);
        EXPECT_EQ(place.names(), (std::set<std::string>{"SPSav.dat", "run.keys"}));
    }
}

TEST(StopSignals, AHangUpIgnoredWhenTheProgramStartsStaysIgnored) {
    const Place place;
    // As nohup starts a program: the hang-up ignored, which the program inherits.
    struct sigaction ignore {};
    // Keeps the test program's own setting, which is put back as soon as the run has started, so
    // that later tests do not inherit the ignored signal.
    struct sigaction previous {};
    // An ignored signal stays ignored in a program started from here, while a handler function
    // would be reset to the default. The program has to find this setting and leave it alone
    // instead of installing its own handler.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &previous);
    const pid_t program = runPastTheReset(place);
    ::sigaction(SIGHUP, &previous, nullptr);
    ::kill(program, SIGHUP);
    // The run goes on to its quit, which saves the reset.
    EXPECT_EQ(waitForProgram(program), 0);
    EXPECT_EQ(readFile(place.scores), "0,0,0,0,0,0,0,0\r\n");
    EXPECT_EQ(place.names(), (std::set<std::string>{"SPSav.dat", "run.keys"}));
}

TEST(KilledDuringTheSave, TheFileHoldsTheOldScoresOrTheNewNeverLess) {
    // The fixed seed repeats the same delays in every run of the test, though where a kill lands
    // still depends on the machine's speed.
    std::mt19937 random(1313);
    const Place timing;
    writeFile(timing.keys, kResetAndQuit);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(waitForProgram(startProgram(
                  {"--headless", "--keys", timing.keys, "--score-file", timing.scores})),
              0);
    // The undisturbed run is timed to know where to aim. If it took 200000 microseconds, the kills
    // would fall between 120000 and 190000 after the start.
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    ASSERT_EQ(readFile(timing.scores), kZeros);
    // Around the end of the run, where the save is.
    std::uniform_int_distribution<long> moment(whole * 6 / 10, whole * 95 / 100);
    // These two are printed but not checked, because a faster or slower machine shifts the share
    // of runs that get to their save.
    int killedBefore = 0, savedFirst = 0;
    for (int i = 0; i < 30; ++i) {
        const Place place;
        writeFile(place.keys, kResetAndQuit);
        const pid_t program =
            startProgram({"--headless", "--keys", place.keys, "--score-file", place.scores});
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(program, SIGKILL);
        waitForProgram(program);
        // Nothing in between is allowed: an empty file, or one with a part of the new line, would
        // mean that the save wrote over the old scores in place.
        const std::string content = readFile(place.scores);
        EXPECT_TRUE(content == kOld || content == kZeros) << i << ": " << content;
        killedBefore += content == kOld;
        savedFirst += content == kZeros;
        // A kill in the middle of a save may leave its temporary file, known by this prefix. Any
        // other name in the folder is an error.
        for (const auto& name : place.names())
            EXPECT_TRUE(name == "SPSav.dat" || name == "run.keys" ||
                        name.rfind(".SPSav.dat.skordavane-save-", 0) == 0)
                << name;
        // The next game starts from that file and clears away what the killed save left.
        EXPECT_EQ(waitForProgram(startProgram(
                      {"--headless", "--keys", place.keys, "--score-file", place.scores})),
                  0);
        // The second run types the reset again, so it ends in zeros whether or not the killed one
        // had saved.
        EXPECT_EQ(readFile(place.scores), kZeros);
        EXPECT_EQ(place.names(), (std::set<std::string>{"SPSav.dat", "run.keys"}));
    }
    std::cout << killedBefore << " runs killed before their save, " << savedFirst << " after it\n";
}

TEST(ALockHeldByAStoppedProgram, KeepsTheScoresBesideAndTheNextSaveTakesThemIn) {
    const Place place;
    // Another program, stopped in the middle of its save (Ctrl+Z), holds the folder's lock.
    const pid_t holder = ::fork();
    // The child leaves through _exit, so the copy of the test runner it was forked from does not
    // run its exit handlers or flush its buffers a second time. The lock belongs to the open
    // folder and stays held while the child is stopped.
    if (holder == 0) {
        const int folder = ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0 || ::flock(folder, LOCK_EX) != 0) ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    // WUNTRACED makes the wait return when the child stops instead of when it ends. The child
    // stops itself after taking the lock, so from here on the lock is known to be held.
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));
    writeFile(place.keys, kResetAndQuit);
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult held = runProgram("--headless --keys " + quoted(place.keys) +
                                          " --score-file " + quoted(place.scores));
    // The program has to wait the full 10 s that its message speaks of before it gives up on the
    // lock.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(held.exitCode, 1) << held.errors;
    // Only the beginning of the name is fixed, so the full name is looked up in the folder further
    // down.
    const std::string kept = place.at(".SPSav.dat.skordavane-unsaved-");
    EXPECT_NE(held.errors.find("another program has held the lock on " + place.folder +
                               " for 10 s; the best scores are kept in " + kept),
              std::string::npos)
        << held.errors;
    EXPECT_NE(held.errors.find(" and join the score file at the next save"), std::string::npos);
    EXPECT_EQ(readFile(place.scores), kOld);
    std::string keptName;
    for (const auto& name : place.names())
        if (name.rfind(".SPSav.dat.skordavane-unsaved-", 0) == 0) keptName = name;
    ASSERT_FALSE(keptName.empty());
    // The kept file has two lines: the scores as the run loaded them, in the form a save writes,
    // and then the scores it wanted to save.
    EXPECT_EQ(readFile(place.at(keptName)), std::string("1,2,3,4,5,6,7,8\r\n") + kZeros);
    // The other program goes on and ends; the next game's save takes the kept scores in.
    ::kill(holder, SIGCONT);
    // The lock is released when the holder ends, so the next game must not start before that, or
    // it might have to wait as well.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    // This script only opens the menu and quits. The zeros found in the score file afterwards can
    // therefore come from the kept file alone, and they replace the higher old numbers because the
    // reset counts as a change.
    writeFile(place.keys, std::string(kToTheMenu) + "4000 Esc\n");
    const ProgramResult next = runProgram("--headless --keys " + quoted(place.keys) +
                                          " --score-file " + quoted(place.scores));
    EXPECT_EQ(next.exitCode, 0) << next.errors;
    EXPECT_EQ(readFile(place.scores), kZeros);
    EXPECT_EQ(place.names(), (std::set<std::string>{"SPSav.dat", "run.keys"}));
}

// A round of the second minigame at a level, untouched: the first bullet ends it with a best.
std::string secondMinigameAt(int level) {
    std::string keys = std::string(kToTheMenu) + "4000 Down\n";
    // Level 1 is where the menu starts, so it needs no key, and level 2 needs one Right. The Enter
    // that starts the round moves back with each of them, while leaving the round and quitting
    // stay at 20 s and 21 s.
    for (int l = 1; l < level; ++l) keys += "+100 Right\n";
    return keys + "+100 Enter\n20000 Enter\n21000 Esc\n";
}

TEST(TwoProgramsSavingAtOnce, LeaveOneCompleteFileWithTheBestOfBoth) {
    // One program sets a best of the second minigame at level 2; the other, started a moment
    // before or after, sets a lower one at level 1 or only looks at the menu. Both quit at the
    // same machine time. Whatever the order, the file must end with the higher best, and the
    // other scores as they were.
    const std::vector<std::string> common = {"--headless", "--clock", "12:00:00", "--keys"};
    // All runs get the same clock. The comparison with a result measured beforehand makes sense
    // only if the same keys lead to the same best every time.
    auto start = [&](const std::string& keys, const std::string& scores) {
        auto arguments = common;
        arguments.insert(arguments.end(), {keys, "--score-file", scores});
        return startProgram(arguments);
    };
    const Place alone;
    writeFile(alone.keys, secondMinigameAt(2));
    ASSERT_EQ(waitForProgram(start(alone.keys, alone.scores)), 0);
    // The result of the level 2 run without any other program; each pair below has to end with
    // exactly this file.
    const std::string expected = readFile(alone.scores);
    writeFile(alone.keys, secondMinigameAt(1));
    writeFile(alone.scores, kOld);
    ASSERT_EQ(waitForProgram(start(alone.keys, alone.scores)), 0);
    // These checks make sure that the measure is worth something. The first score must be
    // untouched, the file must differ from a mere rewrite of the old scores, and level 1 must give
    // another result, or a lost save could go unnoticed.
    ASSERT_EQ(expected.substr(0, 2), "1,");
    ASSERT_NE(expected, "1,2,3,4,5,6,7,8\r\n");
    ASSERT_NE(readFile(alone.scores), expected) << "the two levels must give two bests";

    std::mt19937 random(20261223);
    // The delay is in microseconds, and its sign decides who goes first. At -12000 the other
    // program starts and the level 2 run follows 12 ms later; from 0 upwards it is the other way
    // round.
    std::uniform_int_distribution<long> delay(-30'000, 30'000);
    for (int i = 0; i < 24; ++i) {
        const Place place;
        writeFile(place.keys, secondMinigameAt(2));
        const std::string other = place.at("other.keys");
        // Odd rounds compete with a best from level 1, even ones with a program that changed
        // nothing. The latter must not put the old scores it loaded back over the new best.
        writeFile(other, i % 2 ? secondMinigameAt(1) : std::string(kToTheMenu) + "21000 Esc\n");
        const long delayUs = delay(random);
        const pid_t first = start(delayUs >= 0 ? place.keys : other, place.scores);
        std::this_thread::sleep_for(std::chrono::microseconds(std::labs(delayUs)));
        const pid_t second = start(delayUs >= 0 ? other : place.keys, place.scores);
        EXPECT_EQ(waitForProgram(first), 0) << i;
        EXPECT_EQ(waitForProgram(second), 0) << i;
        EXPECT_EQ(readFile(place.scores), expected) << i << " (" << delayUs << " us apart)";
        // Whoever saved last, neither a temporary file nor one with kept scores may remain.
        EXPECT_EQ(place.names(), (std::set<std::string>{"SPSav.dat", "run.keys", "other.keys"}));
    }
}

}  // namespace
}  // namespace sk::test
