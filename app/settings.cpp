/*
 * Turns settings text into Settings and back, driven by one table that ties each key to its
 * reader, its writer and its explanation. Parsing and updating walk the text with the same line
 * splitter and look keys up with the same function, so they agree on which lines can be read.
 * Merging a session's changes works on values alone, apart from the text. The functions take and
 * return text or values; opening and saving the file is left to the caller.
 */
#include "app/settings.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/excerpt.h"

namespace sk {

namespace {

// A carriage return counts as a blank, so CRLF lines read like the others. The result is a view
// into `text`, empty when there are only blanks.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The number must fill the whole text: "50%" stops early and fails the end check, while empty or
// overflowing text fails with an error code. A minus sign is accepted, so callers check the range
// themselves.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> yesOrNo(std::string_view text) {
    if (text == "yes" || text == "true" || text == "on") return true;
    if (text == "no" || text == "false" || text == "off") return false;
    return std::nullopt;
}

// A value that cannot be read says why, such as "expected yes or no".
using ReadProblem = std::optional<std::string>;

// Sets `flag` only when the value reads, so a bad line leaves the setting as it was.
ReadProblem readFlag(std::string_view value, bool& flag) {
    const auto read = yesOrNo(value);
    if (!read) return "expected yes or no";
    flag = *read;
    return std::nullopt;
}

ReadProblem readWindowSize(std::string_view value, Settings& settings) {
    if (value == "auto") {
        settings.windowWidth = settings.windowHeight = 0;
        return std::nullopt;
    }
    const auto x = value.find('x');
    const auto width = wholeNumber(value.substr(0, x));
    // The test for a missing x is needed because npos + 1 wraps to 0: "640" would otherwise give
    // its width again as the height.
    const auto height =
        x == std::string_view::npos ? std::nullopt : wholeNumber(value.substr(x + 1));
    // Both sides are checked before either is stored, so a bad height cannot leave a new width
    // behind. "640x480" passes; "640 x 480" does not, since wholeNumber takes no blanks.
    if (!width || !height || *width < kSmallestWindowWidth || *height < kSmallestWindowHeight ||
        *width > kLargestWindowSide || *height > kLargestWindowSide)
        return "expected auto or WIDTHxHEIGHT, at least 320x240";
    settings.windowWidth = *width;
    settings.windowHeight = *height;
    return std::nullopt;
}

ReadProblem readVolume(std::string_view value, Settings& settings) {
    const auto volume = wholeNumber(value);
    if (!volume || *volume < 0 || *volume > 100) return "expected a number from 0 to 100";
    settings.volume = *volume;
    return std::nullopt;
}

ReadProblem readSpeaker(std::string_view value, Settings& settings) {
    if (value != "cone" && value != "flat") return "expected cone or flat";
    settings.speaker = value == "flat" ? SpeakerModel::Flat : SpeakerModel::Cone;
    return std::nullopt;
}

std::string yesNo(bool flag) {
    return flag ? "yes" : "no";
}

// One setting of the file: its key, the comment the game writes above it, how its value is
// read and how it is written.
struct SettingLine {
    const char* key;
    const char* explanation;  // whole comment lines
    // Gets the value already trimmed; returns nothing on success, and on failure leaves `settings`
    // untouched.
    ReadProblem (*read)(std::string_view value, Settings& settings);
    std::string (*write)(const Settings& settings);
};

// The order here is the order of a newly written file, and an entry's position is its index in
// updatedSettings. A new entry is read and written without further code, but one that a session
// can change also needs a step in rememberedSettings.
const SettingLine kSettingLines[] = {
    {"fullscreen", "# Start in fullscreen: yes or no (F11 or Alt+Enter switches while playing).\n",
     [](std::string_view v, Settings& s) { return readFlag(v, s.fullscreen); },
     [](const Settings& s) { return yesNo(s.fullscreen); }},
    {"window_size",
     "# The window's size in pixels, WIDTHxHEIGHT (at least 320x240), or auto for the\n"
     "# largest multiple of 320x240 that fits the desktop well.\n",
     readWindowSize,
     [](const Settings& s) {
         // Zero is how readWindowSize stores auto, so the word survives reading and writing.
         return s.windowWidth > 0
                    ? std::to_string(s.windowWidth) + 'x' + std::to_string(s.windowHeight)
                    : std::string("auto");
     }},
    {"integer_scaling",
     "# Enlarge the picture by whole numbers only, with black bars: yes or no.\n",
     [](std::string_view v, Settings& s) { return readFlag(v, s.integerScaling); },
     [](const Settings& s) { return yesNo(s.integerScaling); }},
    {"volume", "# The sound's volume, from 0 (silent) to 100.\n", readVolume,
     [](const Settings& s) { return std::to_string(s.volume); }},
    {"speaker",
     "# How the speaker sounds: cone (the PC's small speaker) or flat (the plain square\n"
     "# wave).\n",
     readSpeaker,
     [](const Settings& s) {
         return std::string(s.speaker == SpeakerModel::Flat ? "flat" : "cone");
     }},
    {"pause_on_focus_loss",
     "# Pause the game when its window loses the keyboard: yes or no (the next key goes\n"
     "# on, as after Pause).\n",
     [](std::string_view v, Settings& s) { return readFlag(v, s.pauseOnFocusLoss); },
     [](const Settings& s) { return yesNo(s.pauseOnFocusLoss); }},
    {"keep_runs",
     "# Keep every game played in the window as a run in the runs folder, to watch again:\n"
     "# yes or no.\n",
     [](std::string_view v, Settings& s) { return readFlag(v, s.keepRuns); },
     [](const Settings& s) { return yesNo(s.keepRuns); }},
};

constexpr const char* kFileHeader =
    "# Skordavane's settings, written by the game when it ends and read when it starts.\n"
    "# Each line is key = value; a line starting with # is a comment. Options on the\n"
    "# command line win over these for one run. A line the game cannot read is reported\n"
    "# with its number at start-up, and that setting keeps its default.\n";

// One line of a settings file, as it reads.
struct FileLine {
    // The views in this struct point into the text being walked and are good only while it lives.
    std::string_view text;  // as it stands, without its line feed
    bool setting = false;   // else blank or a comment
    std::string_view key, value;
    bool hasEquals = false;
};

// Calls `visit` with each line of `text`.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    // A final line feed adds no empty line: "a\n\nb\n" gives three visits, for a, the blank line
    // and b.
    while (!text.empty()) {
        const auto end = text.find('\n');
        FileLine line;
        line.text = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::string_view content = trimmed(line.text);
        line.setting = !content.empty() && content.front() != '#';
        // The first equals sign splits the line; later ones belong to the value.
        const auto equals = content.find('=');
        line.hasEquals = equals != std::string_view::npos;
        if (line.setting && line.hasEquals) {
            line.key = trimmed(content.substr(0, equals));
            line.value = trimmed(content.substr(equals + 1));
        }
        visit(line);
    }
}

// The setting a line sets, read into `settings`: null, with what is wrong, when it cannot be read.
const SettingLine* readLine(const FileLine& line, Settings& settings, ReadProblem& problem) {
    if (!line.hasEquals) {
        problem = "expected key = value";
        return nullptr;
    }
    const auto found = std::find_if(std::begin(kSettingLines), std::end(kSettingLines),
                                    [&](const SettingLine& s) { return line.key == s.key; });
    if (found == std::end(kSettingLines)) {
        problem = "unknown setting \"" + excerpt(line.key) + "\"";
        return nullptr;
    }
    // Assigned on success too, which leaves `problem` empty; a null return comes with a reason
    // set.
    problem = found->read(line.value, settings);
    return problem ? nullptr : found;
}

void writeSetting(std::ostringstream& out, const SettingLine& setting, const Settings& settings) {
    out << '\n' << setting.explanation << setting.key << " = " << setting.write(settings) << '\n';
}

}  // namespace

SettingsRead parseSettings(std::string_view text) {
    SettingsRead read;
    read.found = true;
    int number = 0;
    forEachLine(text, [&](const FileLine& line) {
        // Blank and comment lines count as well, so the number matches what a text editor shows.
        ++number;
        ReadProblem problem;
        // The order matters: `problem` may be read below only because readLine has run and
        // returned null.
        if (!line.setting || readLine(line, read.settings, problem)) return;
        read.problems.push_back("line " + std::to_string(number) + ": " + *problem +
                                "; the default is kept");
    });
    return read;
}

std::string formatSettings(const Settings& settings) {
    std::ostringstream out;
    out << kFileHeader;
    for (const SettingLine& setting : kSettingLines) writeSetting(out, setting, settings);
    return out.str();
}

std::string updatedSettings(std::string_view text, const Settings& settings) {
    // With nothing but blanks to preserve, the result is a complete new file, header included.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return formatSettings(settings);
    std::ostringstream out;
    std::vector<bool> written(std::size(kSettingLines));
    forEachLine(text, [&](const FileLine& line) {
        if (!line.setting) {
            out << line.text << '\n';
            return;
        }
        // A line the game cannot read goes; the old text is kept beside the file.
        Settings scratch;
        ReadProblem problem;
        // The line is read only to learn its setting and whether it is valid. What gets written
        // comes from `settings`: if that holds volume 30, "volume=80" becomes "volume = 30".
        const SettingLine* setting = readLine(line, scratch, problem);
        if (!setting) return;
        // The distance from the table's start is the setting's index. A key that appears twice is
        // rewritten in both places with the same value.
        written[static_cast<std::size_t>(setting - std::begin(kSettingLines))] = true;
        // `line.text` is untrimmed, so a carriage return is still there to tell which line ending
        // to keep. A last line without a line feed gains one.
        out << setting->key << " = " << setting->write(settings)
            << (line.text.ends_with('\r') ? "\r\n" : "\n");
    });
    // Settings without a readable line are appended in table order with their explanations, so a
    // setting whose only line was dropped above comes back here.
    for (std::size_t i = 0; i < written.size(); ++i)
        if (!written[i]) writeSetting(out, kSettingLines[i], settings);
    return out.str();
}

// Compares the end with the start, not with the file, so a value that merely differed for this
// session is not saved. With volume 80 in the file and 20 at the start, ending at 20 keeps 80,
// while ending at 35 saves 35. Settings not compared here stay as the file has them.
Settings rememberedSettings(const Settings& inFile, const Settings& atStart,
                            const Settings& atEnd) {
    Settings kept = inFile;
    auto keep = [](auto& kept, const auto& start, const auto& end) {
        if (end != start) kept = end;
    };
    keep(kept.fullscreen, atStart.fullscreen, atEnd.fullscreen);
    // Width and height move as a pair. With 800x600 in the file, a session going from 640x480 to
    // 640x500 saves 640x500; compared one by one they would give 800x500, a size the window never
    // had.
    if (atEnd.windowWidth != atStart.windowWidth || atEnd.windowHeight != atStart.windowHeight) {
        kept.windowWidth = atEnd.windowWidth;
        kept.windowHeight = atEnd.windowHeight;
    }
    keep(kept.integerScaling, atStart.integerScaling, atEnd.integerScaling);
    keep(kept.volume, atStart.volume, atEnd.volume);
    keep(kept.speaker, atStart.speaker, atEnd.speaker);
    return kept;
}

}  // namespace sk
