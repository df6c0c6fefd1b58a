// The command line wins over the settings file, for the run it starts.
#include "app/session_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sk {
namespace {

// Checks how the settings file and the command line together decide a run's window. remembered()
// stands for what the file holds, parsed() turns arguments into Options, sessionSettings() lays
// the options over the file's settings, and windowOptions() makes of both what the window starts
// with. settingsAtEnd() goes the other way, from the window as it was left back to settings.
// parsed() puts a program name in front because parseOptions() takes its arguments as main() does,
// and the argv pointers stay good only while that list of strings is left alone.
Options parsed(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "skordavane");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    auto result = parseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_TRUE(std::holds_alternative<Options>(result));
    return std::get<Options>(result);
}

// Integer scaling on, the flat speaker and no pause are the opposite of the defaults, so a value
// lost on the way shows up in the comparisons.
Settings remembered() {
    Settings settings;
    settings.fullscreen = true;
    settings.windowWidth = 800;
    settings.windowHeight = 600;
    settings.integerScaling = true;
    settings.volume = 40;
    settings.speaker = SpeakerModel::Flat;
    settings.pauseOnFocusLoss = false;
    return settings;
}

TEST(SessionSettings, WithoutOptionsTheFileSays) {
    const Settings settings = sessionSettings(remembered(), parsed({}));
    EXPECT_EQ(settings, remembered());
    const WindowOptions window = windowOptions(settings, parsed({}));
    EXPECT_TRUE(window.fullscreen);
    EXPECT_EQ(window.size, (PixelSize{800, 600}));
    // 0 means that no --scale was given; the size is then the remembered 800x600.
    EXPECT_EQ(window.scale, 0);
    EXPECT_TRUE(window.integerScaling);
    EXPECT_EQ(window.sound.volume, 40);
    EXPECT_EQ(window.sound.speaker, SpeakerModel::Flat);
    EXPECT_FALSE(window.pauseOnFocusLoss);
}

TEST(SessionSettings, AGameTypedFromAKeyScriptNeverPausesAtFocusLoss) {
    Settings pausing;
    pausing.pauseOnFocusLoss = true;
    EXPECT_TRUE(windowOptions(pausing, parsed({})).pauseOnFocusLoss);
    // The setting still says to pause here; it is --keys that overrules it inside windowOptions().
    EXPECT_FALSE(windowOptions(pausing, parsed({"--keys", "/dev/null"})).pauseOnFocusLoss);
}

TEST(SessionSettings, NoPassMemoTurnsTheMemoOff) {
    EXPECT_TRUE(parsed({}).passMemo);
    EXPECT_FALSE(parsed({"--no-pass-memo"}).passMemo);
}

TEST(SessionSettings, CommandLineOptionsWin) {
    const Options options = parsed(
        {"--windowed", "--scale", "2", "--smooth-scaling", "--volume", "90", "--speaker", "cone"});
    const Settings settings = sessionSettings(remembered(), options);
    EXPECT_EQ(settings.volume, 90);
    EXPECT_EQ(settings.speaker, SpeakerModel::Cone);
    EXPECT_FALSE(settings.fullscreen);
    // --scale 2 replaces the remembered 800x600 with 2 x 320 by 2 x 240.
    EXPECT_EQ(settings.windowWidth, 640);
    EXPECT_EQ(settings.windowHeight, 480);
    EXPECT_FALSE(settings.integerScaling);
    EXPECT_EQ(windowOptions(settings, options).scale, 2);
    // remembered() has both of these on already, so the options that turn them on are tried over
    // the defaults, where they are off.
    Settings plain;
    EXPECT_TRUE(sessionSettings(plain, parsed({"--fullscreen"})).fullscreen);
    EXPECT_TRUE(sessionSettings(plain, parsed({"--integer-scaling"})).integerScaling);
}

TEST(SessionSettings, TheWindowAsThePlayerLeftItIsTheEnd) {
    // Fullscreen, size and volume come from the window; the speaker and integer scaling, which
    // WindowState is not given here, stay as the settings had them.
    const Settings end = settingsAtEnd(remembered(), WindowState{false, {1000, 750}, 70});
    EXPECT_EQ(end.volume, 70);
    EXPECT_EQ(end.speaker, SpeakerModel::Flat);
    EXPECT_FALSE(end.fullscreen);
    EXPECT_EQ(end.windowWidth, 1000);
    EXPECT_EQ(end.windowHeight, 750);
    EXPECT_TRUE(end.integerScaling);
}

// A window manager that ignores the game's least size may leave the window smaller; the size kept
// is the nearest one the next start reads without a problem.
TEST(SessionSettings, AWindowLeftTooSmallOrTooLargeIsKeptAtTheNearestSizeTheFileTakes) {
    // Each side is moved into range by itself: 100x500 becomes 320x500, and 20000x300 becomes
    // 16384x300. 0x0 is the exception and is kept as it is.
    const std::pair<PixelSize, PixelSize> cases[] = {
        {{200, 150}, {320, 240}}, {{100, 500}, {320, 500}},
        {{700, 30}, {700, 240}},  {{20000, 300}, {16384, 300}},
        {{320, 240}, {320, 240}}, {{1, 1}, {320, 240}},
        {{0, 0}, {0, 0}},
    };
    for (const auto& [left, kept] : cases) {
        const Settings end = settingsAtEnd(remembered(), WindowState{false, left, 70});
        EXPECT_EQ((PixelSize{end.windowWidth, end.windowHeight}), kept)
            << left.width << "x" << left.height;
        // Writing and reading the result back proves that the next start takes the size without a
        // complaint, 0x0 included.
        const SettingsRead next = parseSettings(formatSettings(end));
        EXPECT_TRUE(next.problems.empty()) << left.width << "x" << left.height;
        EXPECT_EQ(next.settings, end) << left.width << "x" << left.height;
    }
}

}  // namespace
}  // namespace sk
