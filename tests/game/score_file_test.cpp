#include "shell/score_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/shell_machine.h"

namespace sk {
namespace {

using test::readFile;
using test::temporaryPath;
using test::writeFile;
using Scores = std::array<float, 9>;

// A score file in a fresh directory, and the state that loads and saves it.
struct ScoreFile : ::testing::Test {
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
        Scores scores;
    };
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
        writeFile(state.scoreFileName,
                  "9999999,9999999,9999999,9999999,9999999,9999999,9999999,1\r\n");
        shared.highScores = c.scores;
        save();
        EXPECT_EQ(readFile(state.scoreFileName), c.line);
    }
}

TEST_F(ScoreFile, WhatIsSavedLoadsBackTheSame) {
    shared.highScores = {0, 1, 22.5f, -3, 0.125f, 4000, 0, 7, 1234567};
    const Scores saved = shared.highScores;
    save();
    shared.highScores = {};
    load();
    EXPECT_EQ(shared.highScores, saved);
}

TEST_F(ScoreFile, ASaveThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    const std::string old = "1,2,3,4,5,6,7,8\r\n";
    writeFile(state.scoreFileName, old);
    // The new file is written beside the old one; a directory in its place stops the save.
    std::filesystem::create_directories(state.scoreFileName + ".new/in-the-way");
    shared.highScores.fill(5);
    try {
        save();
        ADD_FAILURE() << "the save reported success";
    } catch (const MachineFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find(state.scoreFileName), std::string::npos)
            << failure.what();
    }
    EXPECT_EQ(readFile(state.scoreFileName), old);
}

TEST_F(ScoreFile, ASaveIntoAMissingDirectoryFails) {
    state.scoreFileName = temporaryPath("gone") + "/SPSav.dat";
    load();
    EXPECT_THROW(save(), MachineFailure);
}

}  // namespace
}  // namespace sk
