// The settings file: what it says, what it cannot say, and what a run keeps of it.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temporary_path.h"

namespace sk {
namespace {

Settings changedSettings() {
    Settings settings;
    settings.fullscreen = true;
    settings.windowWidth = 1280;
    settings.windowHeight = 960;
    settings.integerScaling = true;
    settings.volume = 35;
    settings.speaker = SpeakerModel::Flat;
    settings.pauseOnFocusLoss = false;
    return settings;
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSame) {
    for (const Settings& settings : {Settings{}, changedSettings()}) {
        const SettingsRead read = parseSettings(formatSettings(settings));
        EXPECT_TRUE(read.problems.empty()) << read.problems.front();
        EXPECT_EQ(read.settings, settings);
    }
}

TEST(SettingsFile, WrittenToDiskInFoldersItMakesAndReadBack) {
    const std::filesystem::path path =
        std::filesystem::path(test::temporaryPath("config")) / "skordavane" / "skordavane.conf";
    writeSettingsFile(path, changedSettings());
    const SettingsRead read = readSettingsFile(path);
    EXPECT_TRUE(read.found);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings, changedSettings());
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));
}

TEST(SettingsFile, EverySettingIsExplainedByAComment) {
    const std::string text = formatSettings(Settings{});
    std::istringstream lines(text);
    std::string previous;
    for (std::string line; std::getline(lines, line); previous = line) {
        if (line.empty() || line.front() == '#') continue;
        EXPECT_EQ(previous.rfind("# ", 0), 0u) << "no comment above: " << line;
    }
}

TEST(SettingsFile, LinesItCannotReadAreReportedByNumberAndKeepTheDefaults) {
    const std::string text =
        "# a comment\n"
        "\n"
        "fullscreen = yes\n"
        "volume = 250\n"
        "window_size = 100x100\n"
        "speaker: cone\n"
        "colour = blue\n"
        "  integer_scaling   =   yes  \r\n"
        "window_size = 800x600x2\n";
    const SettingsRead read = parseSettings(text);
    Settings expected;
    expected.fullscreen = true;
    expected.integerScaling = true;
    EXPECT_EQ(read.settings, expected);
    ASSERT_EQ(read.problems.size(), 5u);
    const char* starts[] = {"line 4: ", "line 5: ", "line 6: ", "line 7: ", "line 9: "};
    for (std::size_t i = 0; i < read.problems.size(); ++i)
        EXPECT_EQ(read.problems[i].rfind(starts[i], 0), 0u) << read.problems[i];
    EXPECT_NE(read.problems[3].find("\"colour\""), std::string::npos);
}

TEST(SettingsFile, AMissingFileGivesTheDefaultsAndAFolderInItsPlaceAProblem) {
    const std::filesystem::path folder = test::temporaryPath("settings");
    const SettingsRead missing = readSettingsFile(folder / "none.conf");
    EXPECT_FALSE(missing.found);
    EXPECT_TRUE(missing.problems.empty());
    EXPECT_EQ(missing.settings, Settings{});
    std::filesystem::create_directories(folder / "skordavane.conf");
    const SettingsRead unreadable = readSettingsFile(folder / "skordavane.conf");
    EXPECT_EQ(unreadable.settings, Settings{});
    EXPECT_EQ(unreadable.problems.size(), 1u);
}

TEST(SettingsFile, AFileThatCannotBeWrittenSaysWhereAndWhy) {
    const std::filesystem::path blocker = test::temporaryPath("not-a-folder");
    std::ofstream(blocker) << "x";
    try {
        writeSettingsFile(blocker / "skordavane.conf", Settings{});
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(blocker.string()), std::string::npos);
    }
}

TEST(RememberedSettings, ChangesWhilePlayingAreKeptAndOneRunsOptionsAreNot) {
    Settings inFile;
    inFile.volume = 60;
    Settings atStart = inFile;
    atStart.integerScaling = true;  // --integer-scaling, for this run only
    Settings atEnd = atStart;
    atEnd.fullscreen = true;  // F11 while playing
    atEnd.windowWidth = 700;
    atEnd.windowHeight = 500;
    atEnd.volume = 30;  // F9 while playing
    Settings expected = inFile;
    expected.volume = 30;
    expected.fullscreen = true;
    expected.windowWidth = 700;
    expected.windowHeight = 500;
    EXPECT_EQ(rememberedSettings(inFile, atStart, atEnd), expected);
}

}  // namespace
}  // namespace sk
