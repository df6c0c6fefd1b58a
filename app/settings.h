#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/tone_synth.h"

namespace sk {

// The window sizes a settings file takes: at least 320 x 240, at most 16384 on a side.
inline constexpr int kSmallestWindowWidth = 320, kSmallestWindowHeight = 240;
inline constexpr int kLargestWindowSide = 16384;

// What the window remembers from one run to the next.
struct Settings {
    bool fullscreen = false;
    int windowWidth = 0, windowHeight = 0;  // 0 x 0: chosen from the desktop
    bool integerScaling = false;
    int volume = 100;  // 0 to 100
    SpeakerModel speaker = SpeakerModel::Cone;
    bool pauseOnFocusLoss = true;  // the game pauses when the window loses the keyboard
    bool keepRuns = true;          // every game in the window is kept as a run
    bool operator==(const Settings&) const = default;
};

// What a settings file said; a line it could not read keeps that setting's default and is
// reported, with its number, in `problems`.
struct SettingsRead {
    Settings settings;
    std::vector<std::string> problems;
    bool found = false;       // the file is there
    bool unreadable = false;  // but it could not be read at all, and is left as it is
};

// Reads the text of a settings file: `key = value` lines, `#` comments, blank lines.
SettingsRead parseSettings(std::string_view text);
// The text of a settings file holding `settings`, every setting explained.
std::string formatSettings(const Settings& settings);
// The settings file's `text` holding `settings` instead: the player's lines (comments, blank
// lines, the order) stay, each setting's line takes its new value, a setting the text lacks is
// added at the end with its comment, and a line the game cannot read goes. No text at all gives
// formatSettings(settings).
std::string updatedSettings(std::string_view text, const Settings& settings);

// What to keep after a run that started with `atStart` (the file's settings with the command
// line's over them) and ended with `atEnd`: what changed while playing, and for the rest what
// the file said, so that a command-line option holds for its run only.
Settings rememberedSettings(const Settings& inFile, const Settings& atStart, const Settings& atEnd);

}  // namespace sk
