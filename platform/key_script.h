#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_time.h"

namespace sk {

// One key of a key script: the machine millisecond it is typed at, and the key as the keyboard
// delivers it (see Keyboard).
struct KeyEvent {
    std::int64_t millisecond = 0;
    std::string key;
};

// A parsed key script: its keys in time order and the time of day it starts at, if it says.
struct KeyScript {
    std::optional<int> clockSeconds;
    std::vector<KeyEvent> events;
};

// A key script that cannot be read; the message names the file and the line.
class KeyScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses the text of a key script; `fileName` is used in error messages.
KeyScript parseKeyScript(std::string_view text, const std::string& fileName);

// No script of a real run comes near these; anything larger is a mistake, not a script.
inline constexpr std::size_t kLargestKeyScript = 64 * 1024 * 1024;
inline constexpr std::size_t kLongestKeyScriptLine = 4096;
// Each character of a quoted text counts as one key.
inline constexpr std::size_t kMostScriptKeys = 1'000'000;

// Whole milliseconds, digits only, from 0 to kLatestMillisecond; nothing for anything else.
std::optional<std::int64_t> parseMillisecond(std::string_view text);

// The name a recording uses for a key: a printable character, or Enter, Esc, Space, Up, ...
// Returns nothing for a key that a script cannot express.
std::optional<std::string> keyName(const std::string& key);

// "HH:MM:SS" as seconds since midnight, or nothing when it is not a valid time of day.
std::optional<int> parseClock(std::string_view text);
std::string formatClock(int secondsSinceMidnight);

}  // namespace sk
