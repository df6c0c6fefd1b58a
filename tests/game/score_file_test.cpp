/*
 * Checks how the table of eight best scores is loaded and saved, mostly through real files in
 * fresh folders. A test writes a file, loads it, changes the shared table and saves; the save
 * merges this run's changes with what the file holds by then, under a lock on the folder, and
 * leaves no helper files once done. Saves that meet a held lock, a size limit or another user run
 * in a child process, which reports through its exit code because its memory and its failed
 * expectations do not reach the parent. Tests that swap the system calls must put them back.
 */
#include "shell/score_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/safe_save.h"
#include "tests/support/headless_session.h"
#include "tests/support/in_child_process.h"
#include "tests/support/shell_machine.h"

namespace sk {
namespace {

using test::readFile;
using test::temporaryPath;
using test::writeFile;
using Scores = PerMinigame<float>;

// A score file in a fresh directory, and the state that loads and saves it.
struct ScoreFile : ::testing::Test {
    // The path is set but no file is created, so a test that writes none starts from a missing
    // score file.
    ScoreFile() { state.scoreFileName = temporaryPath("SPSav.dat"); }
    void load() { loadScores(shell.machine, shared, state); }
    void save() { saveScores(shell.machine, shared, state); }

    test::ShellMachine shell{""};
    SharedState shared;
    ShellState state;
};

TEST_F(ScoreFile, ReadsTheEightNumbersHoweverTheyAreSeparated) {
    struct Case {
        const char* content;
        // Slot 0 belongs to no minigame and stays 0, so the first number of the file goes to slot
        // 1.
        Scores scores;
    };
    // Commas, spaces and line ends all separate, a number may begin with its point, and reading
    // stops after the eighth: the "oops" in the last case is not an error.
    const Case cases[] = {
        {"5,0,0,0,0,0,0,7\r\n", {0, 5, 0, 0, 0, 0, 0, 0, 7}},
        {"1\n2\n3\n4\n5\n6\n7\n8\n", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"1 2 3 4 5 6 7 8", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {".5,-3,3.5,1.234568E+07,0,0,0,12\r\n", {0, 0.5f, -3, 3.5f, 12345680, 0, 0, 0, 12}},
        {"1,2,3,4,5,6,7,8,9,oops\r\n", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        writeFile(state.scoreFileName, c.content);
        load();
        EXPECT_EQ(shared.highScores, c.scores) << c.content;
    }
}

TEST_F(ScoreFile, AMissingFileGivesEightZerosAndIsNotCreatedByLoading) {
    // The nines make sure that the zeros come from the load and not from a fresh table.
    shared.highScores.fill(9);
    load();
    EXPECT_EQ(shared.highScores, Scores{});
    EXPECT_FALSE(std::filesystem::exists(state.scoreFileName));
}

TEST_F(ScoreFile, AFileThatIsNotEightNumbersStopsTheLoadAndIsLeftAsItWas) {
    struct Case {
        const char* content;
        const char* reason;
    };
    // Too few numbers are told in two ways: three give the end-of-file message, while seven are
    // counted in the message. An empty file is an error too, unlike a missing one.
    const Case cases[] = {
        {"", "Input past end of file"},
        {"1,2,3\r\n", "Input past end of file"},
        {"1,2,x,4,5,6,7,8\r\n", "not a number"},
        {"\x89PNG\r\n\x1a\n\x7f\x02\x03", "not a number"},
        {"7,7,7,7,7,7,7\r\n", "holds 7 of its 8 numbers"},
    };
    for (const Case& c : cases) {
        writeFile(state.scoreFileName, c.content);
        try {
            // A load that returns goes on to the failure below it; the checks of the message run
            // only after a throw.
            load();
            ADD_FAILURE() << "loaded \"" << c.content << "\"";
        } catch (const MachineFailure& failure) {
            const std::string message = failure.what();
            EXPECT_NE(message.find(state.scoreFileName), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        EXPECT_EQ(readFile(state.scoreFileName), c.content);
    }
}

TEST_F(ScoreFile, AHugeFileIsReadOnlyAsFarAsItsEightNumbers) {
    const std::string huge = "1,2,3,4,5,6,7,8\r\n" + std::string(20'000'000, '9');
    writeFile(state.scoreFileName, huge);
    load();
    EXPECT_EQ(shared.highScores, (Scores{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Now the first number itself has no end within reason, so the load must give up on it.
    writeFile(state.scoreFileName, std::string(20'000'000, '9'));
    EXPECT_THROW(load(), MachineFailure);
    EXPECT_EQ(readFile(state.scoreFileName).size(), 20'000'000u);
}

TEST_F(ScoreFile, ADirectoryInItsPlaceIsNeitherReadNorReplaced) {
    std::filesystem::create_directory(state.scoreFileName);
    try {
        load();
        ADD_FAILURE() << "loaded a directory";
    } catch (const MachineFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find(state.scoreFileName), std::string::npos);
    }
    // The save has to refuse by itself here, as the failed load does not stop this test from
    // calling it.
    EXPECT_THROW(save(), MachineFailure);
    EXPECT_TRUE(std::filesystem::is_directory(state.scoreFileName));
}

TEST_F(ScoreFile, WritesOneLineInTheFormOfPrintedNumbers) {
    struct Case {
        Scores scores;
        const char* line;
    };
    const Case cases[] = {
        {{}, "0,0,0,0,0,0,0,0\r\n"},
        {{0, 0.5f, -3, 12, 3.5f, 0, 12345678, 1000, -0.25f},
         ".5,-3,12,3.5,0,1.234568E+07,1000,-.25\r\n"},
    };
    for (const Case& c : cases) {
        // The old line is longer than either new one, so a save that did not shorten the file
        // would leave a tail. Loading it first makes the new table count as this run's change,
        // which lets even lower scores such as 0 replace the old ones.
        writeFile(state.scoreFileName,
                  "9999999,9999999,9999999,9999999,9999999,9999999,9999999,1\r\n");
        load();
        shared.highScores = c.scores;
        save();
        EXPECT_EQ(readFile(state.scoreFileName), c.line);
    }
}

TEST_F(ScoreFile, WhatIsSavedLoadsBackTheSame) {
    shared.highScores = {0, 1, 22.5f, -3, 0.125f, 4000, 0, 7, 1234567};
    const Scores saved = shared.highScores;
    // No file exists yet, so this save also creates it. The scores have at most seven significant
    // digits, which the printed form holds without loss.
    save();
    shared.highScores = {};
    load();
    EXPECT_EQ(shared.highScores, saved);
}

// What is in a folder: every name, so that a test sees any file a save left behind.
std::set<std::string> namesIn(const std::string& folder) {
    // A set has one order whatever the order of the folder's entries, so two listings can be
    // compared directly. Names with a leading dot are listed too, which the save's own helper
    // files have.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// The folder's lock, held by "another program" (this one, which the save runs in a child of)
// until the save has kept its scores beside the file; `seen` gets what they held.
class LockedUntilKept {
  public:
    // An flock belongs to one opening of the folder. The save in the child opens the folder anew
    // and so has to wait, although the child also inherits this descriptor.
    explicit LockedUntilKept(const std::string& scoreFile)
        : folder_(::open(folderOf(scoreFile).c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(::flock(folder_, LOCK_EX), 0);
        waiter_ = std::thread([this, scoreFile] {
            // The deadline ends the wait for a save that keeps nothing; the lock is then released
            // and `seen` stays empty, which the tests report instead of hanging.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            // A kept file that is found before anything is written to it reads as empty, so the
            // loop looks again.
            while (seen.empty() && std::chrono::steady_clock::now() < deadline) {
                for (const auto& name : namesIn(folderOf(scoreFile)))
                    if (name.rfind(".SPSav.dat.skordavane-unsaved-", 0) == 0)
                        seen = readFile(folderOf(scoreFile) + "/" + name);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ::flock(folder_, LOCK_UN);
        });
    }
    ~LockedUntilKept() {
        // A thread that is still joinable when destroyed ends the program, so a test that left
        // early is caught up with here. The descriptor is closed after the join because the thread
        // unlocks through it.
        if (waiter_.joinable()) waiter_.join();
        ::close(folder_);
    }
    // Call this before reading `seen`: the thread writes it without a lock, and the join is what
    // makes the read well ordered.
    void join() { waiter_.join(); }

    std::string seen;

  private:
    int folder_;
    std::thread waiter_;
};

// Ways a save can fail while the old file is there. Each must leave the file and its folder as
// they were and name the file in its message.
struct FailedSave {
    const char* name;
    // A part of the message that must appear beside the file's path.
    const char* reason;
    // Runs in the parent after the load, so it may take away rights which the load needs no more.
    std::function<void(const std::string& scoreFile)> prepare;
    // The limit is set in the child just before the save, as a lowered hard limit would otherwise
    // stay for the tests that follow.
    bool underFileSizeLimit = false;
    bool afterAWait = false;  // another program holds the lock until the save keeps its scores
};

class ScoreFileSaveFails : public ScoreFile, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(ScoreFileSaveFails, KeepsTheOldFileAndLeavesNothingBehind) {
    const std::string old = "1,2,3,4,5,6,7,8\r\n";
    writeFile(state.scoreFileName, old);
    load();
    GetParam().prepare(state.scoreFileName);
    // Taken after the preparation and before the save, so any name added or lost later is the
    // save's doing.
    const auto before = namesIn(folderOf(state.scoreFileName));
    shared.highScores.fill(5);
    // Built in place because the object cannot be copied or moved: its thread holds a pointer to
    // it.
    std::optional<LockedUntilKept> locked;
    if (GetParam().afterAWait) locked.emplace(state.scoreFileName);
    // The message goes back through the exit code: 0 saved, 1 refused naming the file and why.
    const int code = test::inChildProcess([&] {
        if (GetParam().underFileSizeLimit) {
            // Going over the size limit raises this signal, which would kill the child. Ignored,
            // it lets the write fail with an error that the save can report.
            std::signal(SIGXFSZ, SIG_IGN);
            // The new line, eight fives with commas and a line end, is 17 bytes, so 4 bytes stop
            // it part of the way.
            const rlimit limit{4, 4};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        try {
            save();
            return 0;
        } catch (const MachineFailure& failure) {
            const std::string message = failure.what();
            const bool named = message.find(state.scoreFileName) != std::string::npos;
            const bool explained = message.find(GetParam().reason) != std::string::npos;
            // The exit code 2 says no more than that the message was wrong, so the child prints
            // the message itself.
            if (!named || !explained) std::cerr << message << "\n";
            return named && explained ? 1 : 2;
        }
    });
    if (locked) {
        // The wait for the thread comes first, since `seen` is read on the next line.
        locked->join();
        EXPECT_FALSE(locked->seen.empty()) << "kept before the wait";
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(readFile(state.scoreFileName), old);
    EXPECT_EQ(namesIn(folderOf(state.scoreFileName)), before);
}

// The fourth value of a case turns on the size limit and the fifth the held lock. Mode 0466 lets
// group and others write but not the owner, and must be refused like 0444.
INSTANTIATE_TEST_SUITE_P(
    Ways, ScoreFileSaveFails,
    ::testing::Values(
        FailedSave{"ReadOnlyFile", "read-only",
                   [](const std::string& file) { ::chmod(file.c_str(), 0444); }},
        FailedSave{"ReadOnlyForItsOwner", "read-only",
                   [](const std::string& file) { ::chmod(file.c_str(), 0466); }},
        FailedSave{"FileSizeLimit", "File too large", [](const std::string&) {}, true},
        // What it kept beside before the wait goes too: nothing is kept for later.
        FailedSave{"ReadOnlyFileAfterAWait", "read-only",
                   [](const std::string& file) { ::chmod(file.c_str(), 0444); }, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreFile, ASaveWhoseFolderBecameAFileFails) {
    const std::string folder = temporaryPath("scores");
    std::filesystem::create_directory(folder);
    state.scoreFileName = folder + "/SPSav.dat";
    // Loads while the folder is there and has no score file, which is allowed, so what fails later
    // is the save alone.
    load();
    std::filesystem::remove(folder);
    writeFile(folder, "a file where the folder was");
    EXPECT_THROW(save(), MachineFailure);
    EXPECT_EQ(readFile(folder), "a file where the folder was");
}

TEST_F(ScoreFile, APlantedLinkBesideTheFileIsNeverFollowed) {
    const std::string victim = temporaryPath("victim.txt");
    writeFile(victim, "the player's own file\n");
    writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
    const std::string folder = folderOf(state.scoreFileName);
    // Names that a save might pick for its new file. Writing through one of these links would
    // overwrite the victim, and renaming one over the score file would turn that into a link.
    for (const char* planted : {"SPSav.dat.new", "SPSav.dat.new-XXXXXX", "SPSav.dat.tmp",
                                ".SPSav.dat.skordavane-save-AAAAAA"})
        std::filesystem::create_symlink(victim, folder + "/" + planted);
    const auto before = namesIn(folder);
    load();
    shared.highScores.fill(6);
    save();
    EXPECT_EQ(readFile(victim), "the player's own file\n");
    EXPECT_EQ(readFile(state.scoreFileName), "6,6,6,6,6,6,6,6\r\n");
    EXPECT_FALSE(std::filesystem::is_symlink(state.scoreFileName));
    // A link is never what a killed save left: they all stay.
    EXPECT_EQ(namesIn(folder), before);
}

TEST_F(ScoreFile, TheCleanUpTakesOnlyWhatAKilledSaveLeftNotLookAlikes) {
    writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
    const std::string folder = folderOf(state.scoreFileName);
    // Each name misses the form in one way or more: no leading dot, seven characters at the end, a
    // dash among the six, something before the dot, or "unsaved" for "save". What is removed has
    // the dot, the fixed middle and exactly six letters or digits.
    const char* players[] = {"SPSav.dat.new-backup",
                             "SPSav.dat.new-2024-1",
                             "SPSav.dat.new-ABCDEF",
                             "SPSav.dat.skordavane-save-ABCDEF",
                             ".SPSav.dat.skordavane-save-ABCDEFG",
                             ".SPSav.dat.skordavane-save-ABC-EF",
                             "x.SPSav.dat.skordavane-save-ABCDEF",
                             ".SPSav.dat.skordavane-unsaved-ABCDEF"};
    for (const char* name : players) writeFile(folder + "/" + name, "the player's own\n");
    // This name does fit the form, but it is a folder and so must stay.
    std::filesystem::create_directory(folder + "/.SPSav.dat.skordavane-save-FOLDER");
    // Listed before the leftover is written, so equal listings at the end show that the leftover
    // went and nothing else did.
    const auto before = namesIn(folder);
    // What a save killed half-way leaves.
    writeFile(folder + "/.SPSav.dat.skordavane-save-aZ09xy", "0,0");
    load();
    shared.highScores.fill(2);
    save();
    EXPECT_EQ(readFile(state.scoreFileName), "2,2,2,2,2,2,2,2\r\n");
    EXPECT_EQ(namesIn(folder), before);
    for (const char* name : players) EXPECT_EQ(readFile(folder + "/" + name), "the player's own\n");
}

TEST_F(ScoreFile, ScoresKeptBesideByRunsThatCouldNotSaveJoinAtTheNextSave) {
    const std::string folder = folderOf(state.scoreFileName);
    writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
    // Two runs that could not have the lock: one set a best of minigame 3, one reset the table.
    // A kept file that does not read, and names that are not of the form, stay as they are.
    const std::string kept[] = {folder + "/.SPSav.dat.skordavane-unsaved-41-aB3dE6",
                                folder + "/.SPSav.dat.skordavane-unsaved-42-Zz09Aa"};
    // The first line is the table that run had loaded, the second the one it left; the difference
    // between them is what it changed. This run changed slot 3 to 30 and nothing else.
    writeFile(kept[0], "1,2,3,4,5,6,7,8\r\n1,2,30,4,5,6,7,8\r\n");
    writeFile(kept[1], "1,2,3,4,5,6,7,8\r\n0,0,0,0,0,0,0,0\r\n");
    // The first does not hold two full tables, the second has no number before its six characters,
    // the third no leading dot. Nines in the saved line would show that one of the last two had
    // been taken in.
    const std::map<std::string, std::string> left = {
        {".SPSav.dat.skordavane-unsaved-43-Qq11Ww", "1,2,3\r\n"},
        {".SPSav.dat.skordavane-unsaved-ABCDEF", "1,2,3,4,5,6,7,8\r\n9,9,9,9,9,9,9,9\r\n"},
        {"SPSav.dat.skordavane-unsaved-44-ABCDEF", "1,2,3,4,5,6,7,8\r\n9,9,9,9,9,9,9,9\r\n"},
    };
    for (const auto& [name, text] : left) writeFile(folder + "/" + name, text);
    load();
    // This run's single change. In slot 8 the reset left 0 and this run 80, so 80 stays; in slot 3
    // the reset's 0 meets 30, so 30 stays; the other slots were changed by the reset alone and
    // become 0.
    shared.highScores[8] = 80;
    save();
    // By the merge rule, as if those runs had saved: where two changed a score, the higher stays.
    EXPECT_EQ(readFile(state.scoreFileName), "0,0,30,0,0,0,0,80\r\n");
    auto names = namesIn(folder);
    names.erase("SPSav.dat");
    std::set<std::string> expected;
    for (const auto& [name, text] : left) {
        expected.insert(name);
        EXPECT_EQ(readFile(folder + "/" + name), text);
    }
    EXPECT_EQ(names, expected);
}

TEST_F(ScoreFile, ASaveWaitsForAnotherProgramsSaveInTheFolder) {
    writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
    load();
    shared.highScores.fill(4);
    const int folder = ::open(folderOf(state.scoreFileName).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    // The thread stays in the parent while the child waits. It must unlock explicitly: the child
    // inherited the descriptor, so closing it in the parent alone would leave the lock held.
    std::thread unlock([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Still the old file while the other program holds the folder.
        EXPECT_EQ(readFile(state.scoreFileName), "1,2,3,4,5,6,7,8\r\n");
        ::flock(folder, LOCK_UN);
    });
    const int code = test::inChildProcess([&] {
        save();
        return 0;
    });
    unlock.join();
    ::close(folder);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(state.scoreFileName), "4,4,4,4,4,4,4,4\r\n");
}

TEST_F(ScoreFile, ASaveThatMustWaitKeepsItsScoresBesideUntilItHasSaved) {
    writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
    load();
    shared.highScores.fill(4);
    LockedUntilKept locked(state.scoreFileName);
    const int code = test::inChildProcess([&] {
        save();
        return 0;
    });
    // Joined before `seen` is compared below; by then the child has ended, so its save is complete
    // too.
    locked.join();
    EXPECT_EQ(code, 0);
    // Before the wait: the table loaded, then the one left.
    EXPECT_EQ(locked.seen, "1,2,3,4,5,6,7,8\r\n4,4,4,4,4,4,4,4\r\n");
    EXPECT_EQ(readFile(state.scoreFileName), "4,4,4,4,4,4,4,4\r\n");
    EXPECT_EQ(namesIn(folderOf(state.scoreFileName)), std::set<std::string>{"SPSav.dat"});
}

// Stop requests as a test makes them: hurried from the start or never, and what the save asked,
// in order (each look at the requests once).
struct MadeStops final : StopRequests {
    explicit MadeStops(bool stopping) : stopping(stopping) {}
    bool hurried() override {
        // A waiting save asks again and again, as often as time allows. Repeats in a row become
        // one entry, so the expected list does not depend on timing.
        if (asked.empty() || asked.back() != "hurried?") asked.push_back("hurried?");
        return stopping;
    }
    // Recorded on each call, so a second hold or release would show up in the list.
    void hold() override { asked.push_back("hold"); }
    void release() override { asked.push_back("release"); }

    bool stopping;
    std::vector<std::string> asked;
};

TEST_F(ScoreFile, AStopRequestEndsTheWaitWithTheScoresKeptAndTheWritesHeld) {
    writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
    load();
    shared.highScores.fill(4);
    const std::string folder = folderOf(state.scoreFileName);
    const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // 0: stopped as it should be; the message and the requests asked are checked in the child.
    const int code = test::inChildProcess([&] {
        // Hurried from the start, so the first time the save asks while waiting it must give up.
        MadeStops stops(true);
        answerStopRequests(&stops);
        try {
            save();
            return 1;
        } catch (const MachineFailure& failure) {
            const std::string message = failure.what();
            // The start of the message up to the part of the kept file's name that differs from
            // run to run, which is why only the beginning is compared.
            const std::string told =
                "the save was stopped while another program held the lock "
                "on " +
                folder + "; the best scores are kept in " + folder +
                "/.SPSav.dat.skordavane-unsaved-";
            // Hold and release enclose the writing of the kept file. The question comes after
            // them, so a stop cannot end the save before its scores are on disk.
            const std::vector<std::string> asked = {"hold", "release", "hurried?"};
            if (message.rfind(told, 0) != 0) std::cerr << message << "\n";
            if (stops.asked != asked) std::cerr << "asked " << stops.asked.size() << "\n";
            return message.rfind(told, 0) == 0 && stops.asked == asked ? 0 : 2;
        }
    });
    ::close(lock);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(state.scoreFileName), "1,2,3,4,5,6,7,8\r\n");
    std::string kept;
    for (const auto& name : namesIn(folder))
        if (name != "SPSav.dat") kept = readFile(folder + "/" + name);
    EXPECT_EQ(kept, "1,2,3,4,5,6,7,8\r\n4,4,4,4,4,4,4,4\r\n");
    // The next save takes them in.
    state.loadedScores = shared.highScores;
    // With the loaded table set equal to the current one, this run has no change of its own. The
    // fours can then come from the kept file alone, whose two lines differ in every slot but the
    // fourth.
    save();
    EXPECT_EQ(readFile(state.scoreFileName), "4,4,4,4,4,4,4,4\r\n");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"SPSav.dat"});
}

TEST_F(ScoreFile, ASaveThatNeedNotWaitHoldsTheStopRequestsWhileItWritesAndAsksNothing) {
    load();
    shared.highScores.fill(4);
    const int code = test::inChildProcess([&] {
        MadeStops stops(true);
        answerStopRequests(&stops);
        save();
        // The stop was pending all along, yet with the lock free the save finishes without asking
        // about it.
        return stops.asked == std::vector<std::string>{"hold", "release"} ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(state.scoreFileName), "4,4,4,4,4,4,4,4\r\n");
}

TEST_F(ScoreFile, AScoreFileThatIsALinkIsSavedToItsTargetAndStaysALink) {
    const std::string target = temporaryPath("real.dat");
    writeFile(target, "1,2,3,4,5,6,7,8\r\n");
    std::filesystem::create_symlink(target, state.scoreFileName);
    load();
    EXPECT_EQ(shared.highScores[8], 8);
    shared.highScores[8] = 80;
    save();
    EXPECT_TRUE(std::filesystem::is_symlink(state.scoreFileName));
    EXPECT_EQ(readFile(target), "1,2,3,4,5,6,7,80\r\n");
    // The target lies in its own folder, so this listing shows that replacing it left no helper
    // file there.
    EXPECT_EQ(namesIn(folderOf(target)), std::set<std::string>{"real.dat"});
}

TEST_F(ScoreFile, ALinkToNothingIsRefusedAtTheLoad) {
    // A link with no target is not the same as a missing file, which would load as zeros.
    std::filesystem::create_symlink(temporaryPath("gone.dat"), state.scoreFileName);
    try {
        load();
        ADD_FAILURE() << "loaded through a link to nothing";
    } catch (const MachineFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("link to a file that does not exist"),
                  std::string::npos)
            << failure.what();
    }
}

TEST_F(ScoreFile, TheSaveKeepsThePermissionBits) {
    // Modes with differing rights for owner, group and others, so that a save which gave the file
    // a default mode would fail at least one.
    for (const mode_t mode : {0600, 0640, 0664, 0620}) {
        writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
        ::chmod(state.scoreFileName.c_str(), mode);
        load();
        save();
        struct stat status {};
        ASSERT_EQ(::stat(state.scoreFileName.c_str(), &status), 0);
        // The mask takes in the three special bits above the nine permission bits, so a save that
        // set one of them would be noticed.
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
}

// In a folder that takes no new file, a writable score file is rewritten where it is: saved as
// the user nobody, with a limit on the file's size where given (0: none). Returns 0 when saved,
// 1 when refused with `reason`, 2 when refused for another.
int saveInPlace(ScoreFile& scores, rlim_t sizeLimit, const std::string& reason) {
    const std::string folder = folderOf(scores.state.scoreFileName);
    // Longer than the new line, so a rewrite in place that did not cut the file would leave some
    // of the words. The load stops after the eighth number and does not mind them.
    writeFile(scores.state.scoreFileName, "1,2,3,4,5,6,7,8,and some words after them\r\n");
    scores.load();
    ::chmod(scores.state.scoreFileName.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    scores.shared.highScores.fill(3);
    const int code = test::inChildProcess([&] {
        // A superuser could create files in the folder despite its mode, so the child gives up
        // that right. The return value 3 says that it could not, and the child process keeps the
        // change of user away from the other tests.
        if (!test::becomeNobody()) return 3;
        if (sizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        try {
            scores.save();
            return 0;
        } catch (const MachineFailure& failure) {
            const bool told = std::string(failure.what()).find(reason) != std::string::npos;
            if (!told) std::cerr << failure.what() << "\n";
            return told ? 1 : 2;
        }
    });
    ::chmod(folder.c_str(), 0700);
    return code;
}

TEST_F(ScoreFile, AWritableFileInAFolderThatTakesNoNewFileIsRewrittenWhereItIs) {
    ASSERT_EQ(saveInPlace(*this, 0, ""), 0);
    EXPECT_EQ(readFile(state.scoreFileName), "3,3,3,3,3,3,3,3\r\n");
    EXPECT_EQ(namesIn(folderOf(state.scoreFileName)), std::set<std::string>{"SPSav.dat"});
}

// The new line is 17 bytes: 8 fit under the limit and the other 9 meet the error, so the save has
// to go on after a short write to learn the reason.
TEST_F(ScoreFile, AWriteInPlaceThatFailsHalfWayTellsTheSystemsReason) {
    // The first write goes in part, up to the size limit; the one for the rest fails.
    EXPECT_EQ(saveInPlace(*this, 8, "File too large"), 1);
}

// The error number the permission change fails with, to play a file system without modes.
int modeChangeError = 0;
int failingModeChange(int, mode_t) {
    errno = modeChangeError;
    return -1;
}

TEST_F(ScoreFile, AFileSystemThatKeepsNoModesDoesNotFailTheSave) {
    struct Case {
        int error;
        bool saved;
    };
    // The first three errors mean that modes cannot be set here, and the save goes on without
    // them. An input/output error is a real failure, so the old file must stay.
    for (const Case c :
         {Case{EPERM, true}, Case{EOPNOTSUPP, true}, Case{ENOSYS, true}, Case{EIO, false}}) {
        writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
        load();
        shared.highScores.fill(7);
        modeChangeError = c.error;
        // Replaces the mode change and leaves the folder sync as the system's own.
        useSaveCalls({failingModeChange, systemSaveCalls().syncFolder});
        try {
            save();
            EXPECT_TRUE(c.saved) << std::strerror(c.error);
        } catch (const MachineFailure& failure) {
            EXPECT_FALSE(c.saved) << failure.what();
            EXPECT_NE(std::string(failure.what()).find("cannot set the mode"), std::string::npos);
        }
        // The replacement holds for the whole process. Put back after the try block, it is undone
        // whether the save returned or threw.
        useSaveCalls(systemSaveCalls());
        EXPECT_EQ(readFile(state.scoreFileName),
                  c.saved ? "7,7,7,7,7,7,7,7\r\n" : "1,2,3,4,5,6,7,8\r\n");
        EXPECT_EQ(namesIn(folderOf(state.scoreFileName)), std::set<std::string>{"SPSav.dat"});
    }
}

int failingFolderSync(int) {
    errno = EIO;
    return -1;
}

TEST_F(ScoreFile, AFolderThatCannotBeSyncedAfterTheRenameIsAWarningNotAFailedSave) {
    writeFile(state.scoreFileName, "1,2,3,4,5,6,7,8\r\n");
    load();
    shared.highScores.fill(4);
    useSaveCalls({systemSaveCalls().changeMode, failingFolderSync});
    ::testing::internal::CaptureStderr();
    // The sync comes after the rename, when the new scores are already in place, so a throw would
    // report a finished save as failed.
    EXPECT_NO_THROW(save());
    const std::string told = ::testing::internal::GetCapturedStderr();
    useSaveCalls(systemSaveCalls());
    EXPECT_EQ(told, "skordavane: the best scores are saved to " + state.scoreFileName +
                        ", but the folder could not be synced: Input/output error\n");
    EXPECT_EQ(readFile(state.scoreFileName), "4,4,4,4,4,4,4,4\r\n");
}

TEST_F(ScoreFile, SpecialFilesInItsPlaceAreRefusedAtOnce) {
    const std::string fifo = temporaryPath("fifo.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // These must be recognised before any reading: opening a FIFO can block until a writer comes,
    // /dev/zero has no end, and /dev/null would pass for an empty file.
    const std::pair<std::string, const char*> cases[] = {
        {fifo, "a FIFO, not a file"},
        {"/dev/zero", "a device, not a file"},
        {"/dev/null", "a device, not a file"},
        {folderOf(fifo), "a folder, not a file"},
    };
    for (const auto& [path, reason] : cases) {
        state.scoreFileName = path;
        try {
            load();
            ADD_FAILURE() << "loaded " << path;
        } catch (const MachineFailure& failure) {
            const std::string message = failure.what();
            EXPECT_NE(message.find(path + ": cannot read the score file: it is "),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
    }
}

TEST_F(ScoreFile, NumbersTooLargeOrTooLongAreToldApart) {
    // 58 zeros and 7 digits. Leading zeros must not count towards the length of a number, so this
    // one loads as 1234567.
    const std::string padded = std::string(58, '0') + "1234567";  // 65 digits
    struct Case {
        std::string content;
        // Empty when the load must be refused.
        std::optional<float> first;
        const char* reason;
    };
    // 1e308 is a valid number but far beyond a float's largest, about 3.4e38, and so is -4e38. The
    // one with 70 zeros behind it is told as too long instead. The last case gives its length
    // because it contains a zero byte, and expects unprintable bytes as escapes.
    const Case cases[] = {
        {"1e308,0,0,0,0,0,0,0", {}, "item 1 (\"1e308\") is a number too large for the game"},
        {"-4e38,0,0,0,0,0,0,0", {}, "too large for the game"},
        {padded + ",0,0,0,0,0,0,0", 1234567, ""},
        {std::string(1000, '0') + "5,0,0,0,0,0,0,0", 5, ""},
        {"0.5,0,0,0,0,0,0,0", 0.5f, ""},
        {"-007,0,0,0,0,0,0,0", -7, ""},
        {"1" + std::string(70, '0') + ",0,0,0,0,0,0,0", {}, "is too long to be a number"},
        {std::string("\x01\xff\x00x", 4) + ",0,0,0,0,0,0,0", {}, "(\"\\x01\\xFF\\x00x\") is not"},
    };
    for (const Case& c : cases) {
        writeFile(state.scoreFileName, c.content);
        try {
            load();
            ASSERT_TRUE(c.first) << "loaded " << c.content;
            EXPECT_EQ(shared.highScores[1], *c.first);
        } catch (const MachineFailure& failure) {
            EXPECT_FALSE(c.first) << failure.what();
            EXPECT_NE(std::string(failure.what()).find(c.reason), std::string::npos)
                << failure.what();
            // A refused item is quoted in the message, so this bound makes sure that a long one
            // cannot fill it.
            EXPECT_LT(std::string(failure.what()).size(), 200u);
        }
    }
}

TEST(MergedScores, AnotherProgramsSaveIsKeptWhereThisRunChangedNothing) {
    using Table = PerMinigame<float>;
    struct Case {
        const char* name;
        Table ours;
        // The scores in the file at the time of the save, without the unused slot 0: element 0 is
        // minigame 1. No value means that the file is gone, and this run's table is then taken
        // whole.
        std::optional<std::vector<float>> present;
        std::vector<float> merged;
    };
    const Table loaded{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // A slot changed on one side takes that side's value, even a lower one, and a slot changed on
    // both takes the higher: in "both changed a slot", 9 against 12 gives 12 and 30 against 25
    // gives 30. Scores that print alike count as unchanged, so 1.0000001 is the loaded 1.
    const Case cases[] = {
        {"alone",
         {0, 9, 2, 3, 4, 5, 6, 7, 8},
         std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8},
         {9, 2, 3, 4, 5, 6, 7, 8}},
        {"file gone", {0, 9, 2, 3, 4, 5, 6, 7, 8}, std::nullopt, {9, 2, 3, 4, 5, 6, 7, 8}},
        {"other changed other slots",
         {0, 9, 2, 3, 4, 5, 6, 7, 8},
         std::vector<float>{1, 20, 3, 4, 5, 6, 7, 80},
         {9, 20, 3, 4, 5, 6, 7, 80}},
        {"both changed a slot",
         {0, 9, 30, 3, 4, 5, 6, 7, 8},
         std::vector<float>{12, 25, 3, 4, 5, 6, 7, 8},
         {12, 30, 3, 4, 5, 6, 7, 8}},
        {"reset here",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"reset here, a best there",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         std::vector<float>{1, 2, 3, 4, 50, 6, 7, 8},
         {0, 0, 0, 0, 50, 0, 0, 0}},
        {"reset there",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        // The file's 1.0000001 was loaded as the 1 of a numbers line.
        {"reset here, a score of more digits than a line holds",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         std::vector<float>{1.0000001f, 2, 3, 4, 5, 6, 7, 8},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"unchanged here, a score of more digits than a line holds",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         std::vector<float>{1.0000001f, 2, 3, 4, 5, 6, 7, 8},
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergedScores(loaded, c.ours, c.present), c.merged) << c.name;
}

TEST_F(ScoreFile, AFileInAFolderThatIsNotThereStopsTheLoad) {
    const std::string blocker = temporaryPath("a-file");
    writeFile(blocker, "a file where the folder would be\n");
    const std::string gone = temporaryPath("gone");
    // The load already refuses a place where the save could not write, which is why its message
    // speaks of saving.
    const std::pair<std::string, std::string> cases[] = {
        {gone + "/SPSav.dat", "the folder " + gone + " does not exist"},
        {blocker + "/SPSav.dat", blocker + " is not a folder"},
    };
    for (const auto& [file, reason] : cases) {
        state.scoreFileName = file;
        try {
            load();
            ADD_FAILURE() << "loaded " << file;
        } catch (const MachineFailure& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "Cannot save the best scores to " + file + ": " + reason);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_EQ(readFile(blocker), "a file where the folder would be\n");
    // The usual place's folders are the game's to make, at the first quit.
    state.scoreFileName = gone + "/skordavane/SPSav.dat";
    // With this set, the missing folder is no error at the load. The save then has to make two
    // levels, the folder named gone and the one inside it.
    state.createScoreFolders = true;
    load();
    shared.highScores.fill(1);
    save();
    EXPECT_EQ(readFile(state.scoreFileName), "1,1,1,1,1,1,1,1\r\n");
}

}  // namespace
}  // namespace sk
