// The settings file: what it says, what it cannot say, and what a run keeps of it.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace sk {
namespace {

// Checks the settings as text and as values, with no file on disk. formatSettings() writes the
// text, parseSettings() reads it and reports each line it refuses, updatedSettings() fits new
// values into a text that exists, and rememberedSettings() picks out what a run changed. The tests
// lean on round trips between writing and reading, from the defaults and from changedSettings().
Settings changedSettings() {
    Settings settings;
    settings.fullscreen = true;
    settings.windowWidth = 1280;
    settings.windowHeight = 960;
    settings.integerScaling = true;
    settings.volume = 35;
    settings.speaker = SpeakerModel::Flat;
    settings.pauseOnFocusLoss = false;
    settings.keepRuns = false;
    return settings;
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSame) {
    for (const Settings& settings : {Settings{}, changedSettings()}) {
        const SettingsRead read = parseSettings(formatSettings(settings));
        EXPECT_TRUE(read.problems.empty()) << read.problems.front();
        EXPECT_EQ(read.settings, settings);
    }
}

TEST(SettingsFile, EverySettingIsExplainedByAComment) {
    const std::string text = formatSettings(Settings{});
    std::istringstream lines(text);
    std::string previous;
    // previous = line stands in the loop's header so that it also runs after continue; in the
    // body, a comment line would be skipped and never remembered.
    for (std::string line; std::getline(lines, line); previous = line) {
        if (line.empty() || line.front() == '#') continue;
        EXPECT_EQ(previous.rfind("# ", 0), 0u) << "no comment above: " << line;
    }
}

// The game's own file, rewritten with other settings, is the file it writes for them.
TEST(SettingsFile, TheGamesOwnTextUpdatedIsTheTextItWrites) {
    const std::pair<Settings, Settings> cases[] = {{Settings{}, changedSettings()},
                                                   {changedSettings(), Settings{}}};
    for (const auto& [before, after] : cases)
        EXPECT_EQ(updatedSettings(formatSettings(before), after), formatSettings(after));
    // A text of nothing but white space counts as empty and gives the whole file, comments
    // included.
    EXPECT_EQ(updatedSettings(" \n", changedSettings()), formatSettings(changedSettings()));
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

TEST(SettingsFile, WhatItEchoesIsShortAndPrintable) {
    // Printed raw, the first name would make a terminal change its title and clear its screen; the
    // second is 5000 characters long.
    const std::string text = "\x1b]0;owned\x07\x1b[2J = 1\n" + std::string(5000, 'k') + " = 2\n";
    const SettingsRead read = parseSettings(text);
    ASSERT_EQ(read.problems.size(), 2u);
    // The control bytes come out as visible text, four characters each, and the rest of the name
    // is unchanged.
    EXPECT_NE(read.problems[0].find("\\x1B]0;owned\\x07\\x1B[2J"), std::string::npos)
        << read.problems[0];
    for (const auto& problem : read.problems) {
        EXPECT_LT(problem.size(), 120u) << problem;
        for (const char c : problem) EXPECT_TRUE(c >= ' ' && c < 127) << static_cast<int>(c);
    }
}

TEST(RememberedSettings, ChangesWhilePlayingAreKeptAndOneRunsOptionsAreNot) {
    Settings inFile;
    inFile.volume = 60;
    Settings atStart = inFile;
    // On at the start and still on at the end, so it does not count as a change, and the file's
    // own value stands.
    atStart.integerScaling = true;  // --integer-scaling, for this run only
    Settings atEnd = atStart;
    atEnd.fullscreen = true;  // F11 while playing
    atEnd.windowWidth = 700;
    atEnd.windowHeight = 500;
    atEnd.volume = 30;  // F9 while playing
    // Built from the file's settings, not from those at the start, which leaves integer scaling
    // off.
    Settings expected = inFile;
    expected.volume = 30;
    expected.fullscreen = true;
    expected.windowWidth = 700;
    expected.windowHeight = 500;
    EXPECT_EQ(rememberedSettings(inFile, atStart, atEnd), expected);
}

}  // namespace
}  // namespace sk
