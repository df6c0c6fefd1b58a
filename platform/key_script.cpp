/*
 * Turns the text of a key script into timed key events, and converts keys and clock times to and
 * from their written form. `parseKeyScript` feeds a `ScriptParser` line by line; each line is
 * blank, a comment, a clock setting or a time with a key entry. The parser carries the time of the
 * previous entry along, which relative times build on and which keeps the events in order. The
 * first bad line ends the parse with a `KeyScriptError` naming the file and, for most errors, the
 * line.
 */
#include "platform/key_script.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/excerpt.h"
#include "platform/pc_keys.h"

namespace sk {

namespace {

struct NamedKey {
    std::string_view name;
    std::string_view key;
};

// The keys a script names.
constexpr std::array<NamedKey, 9> kNamedKeys{{
    {"Enter", pc_key::kEnter},
    {"Esc", pc_key::kEscape},
    {"Space", pc_key::kSpace},
    {"Up", pc_key::kUp},
    {"Down", pc_key::kDown},
    {"Left", pc_key::kLeft},
    {"Right", pc_key::kRight},
    {"Backspace", pc_key::kBackspace},
    {"Tab", pc_key::kTab},
}};

// Carriage returns count as space too, so lines ending in CR LF parse alike. The casts matter:
// `std::isspace` is undefined for negative `char` values.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Space is left out: a script writes it as `Space` or inside quotes, since a bare one would be
// trimmed away.
bool isPrintable(char c) {
    return c > ' ' && c < 127;
}

// The keys one script entry types, or nothing when the entry is not a key.
std::optional<std::vector<std::string>> parseKeys(std::string_view entry) {
    // Quoted text gives one key per character: "ab c" types four. Empty quotes give an empty list,
    // which is valid and differs from nothing. A lone quote mark is too short for this branch and
    // counts as an ordinary key below.
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
        std::vector<std::string> keys;
        for (char c : entry.substr(1, entry.size() - 2)) {
            if (c != ' ' && !isPrintable(c)) return std::nullopt;
            keys.emplace_back(1, c);
        }
        return keys;
    }
    if (entry.size() == 1 && isPrintable(entry[0]))
        return std::vector<std::string>{std::string(entry)};
    for (const auto& named : kNamedKeys)
        if (entry == named.name) return std::vector<std::string>{std::string(named.key)};
    return std::nullopt;
}

class ScriptParser {
  public:
    // Keeps a reference, so the file name must outlive the parser.
    explicit ScriptParser(const std::string& fileName) : fileName_(fileName) {}

    void line(std::string_view text, int number) {
        if (text.size() > kLongestKeyScriptLine)
            fail(number, "the line is longer than " + std::to_string(kLongestKeyScriptLine) +
                             " characters");
        text = trim(text);
        // Just a leading # makes a comment; after a time, as in `1500 #`, it is the key itself.
        if (text.empty() || text.front() == '#') return;
        const auto space = text.find_first_of(" \t");
        if (space == std::string_view::npos) fail(number, "expected a time and a key");
        const std::string_view time = text.substr(0, space);
        const std::string_view rest = trim(text.substr(space));
        if (time == "clock") return clockLine(rest, number);
        keyLine(time, rest, number);
    }

    KeyScript take() { return std::move(script_); }

  private:
    [[noreturn]] void fail(int number, const std::string& what) const {
        throw KeyScriptError(fileName_ + ":" + std::to_string(number) + ": " + what);
    }

    void clockLine(std::string_view rest, int number) {
        // A second clock line before the first key replaces the first one.
        if (!script_.events.empty()) fail(number, "the clock line must come before the first key");
        const auto seconds = parseClock(rest);
        if (!seconds) fail(number, "expected a time of day HH:MM:SS after 'clock'");
        script_.clockSeconds = seconds;
    }

    void keyLine(std::string_view time, std::string_view rest, int number) {
        const bool relative = time.front() == '+';
        const auto value = parseMillisecond(relative ? time.substr(1) : time);
        if (!value)
            fail(number, "expected a time in milliseconds up to " +
                             std::to_string(kLatestMillisecond) + ", such as 1500 or +200, not '" +
                             excerpt(time) + "'");
        // After a key at 1500, `+200` means 1700; before any key it counts from 0.
        const std::int64_t at = relative ? previous_ + *value : *value;
        // Needed although `parseMillisecond` has a limit: a relative time within it can still add
        // up to more.
        if (at > kLatestMillisecond)
            fail(number, "the time comes after the latest a script can name, " +
                             std::to_string(kLatestMillisecond) + " ms");
        // Equal times pass, and such keys keep their order in the script.
        if (at < previous_) fail(number, "the time goes back before the previous key");
        const auto keys = parseKeys(rest);
        if (!keys) fail(number, "unknown key '" + excerpt(rest) + "'");
        if (script_.events.size() + keys->size() > kMostScriptKeys)
            throw KeyScriptError(fileName_ + ": more than " + std::to_string(kMostScriptKeys) +
                                 " keys");
        for (const auto& key : *keys) script_.events.push_back({at, key});
        // Moves on even when empty quotes added no event, so they can serve as a pause.
        previous_ = at;
    }

    const std::string& fileName_;
    KeyScript script_;
    std::int64_t previous_ = 0;
};

}  // namespace

KeyScript parseKeyScript(std::string_view text, const std::string& fileName) {
    ScriptParser parser(fileName);
    int number = 0;
    while (!text.empty()) {
        // Without a final newline `end` is `npos`, and `substr` then takes all that is left.
        const auto end = text.find('\n');
        parser.line(text.substr(0, end), ++number);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parser.take();
}

std::optional<std::int64_t> parseMillisecond(std::string_view text) {
    // Fifteen digits fit in 64 bits, so the sum below can't overflow before the limit is checked.
    if (text.empty() || text.size() > 15) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kLatestMillisecond) return std::nullopt;
    return value;
}

// The reverse of `parseKeys` for a single key. Named keys are tried first, and a space gets its
// name there, as `isPrintable` refuses it.
std::optional<std::string> keyName(const std::string& key) {
    for (const auto& named : kNamedKeys)
        if (key == named.key) return std::string(named.name);
    if (key.size() == 1 && isPrintable(key[0])) return key;
    return std::nullopt;
}

std::optional<int> parseClock(std::string_view text) {
    // Two digits are required for each part: `9:05:00` is refused, `09:05:00` accepted.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const char high = text[i * 3], low = text[i * 3 + 1];
        if (!std::isdigit(static_cast<unsigned char>(high)) ||
            !std::isdigit(static_cast<unsigned char>(low)))
            return std::nullopt;
        parts[i] = (high - '0') * 10 + (low - '0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
    // 01:02:03 gives 3600 + 120 + 3 = 3723.
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// Undoes `parseClock` for 0 to 86399: 3723 gives 1, then 62 % 60 = 2, then 3, written 01:02:03.
// Hours don't wrap at 24.
std::string formatClock(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

}  // namespace sk
