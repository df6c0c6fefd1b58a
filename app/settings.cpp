#include "app/settings.h"

#include <charconv>
#include <optional>
#include <sstream>

#include "platform/excerpt.h"

namespace sk {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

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

// Stores one setting; returns what is wrong with the value, or nothing.
std::optional<std::string> apply(Settings& settings, std::string_view key, std::string_view value) {
    if (key == "fullscreen" || key == "integer_scaling" || key == "pause_on_focus_loss" ||
        key == "keep_runs") {
        const auto flag = yesOrNo(value);
        if (!flag) return "expected yes or no";
        (key == "fullscreen"            ? settings.fullscreen
         : key == "integer_scaling"     ? settings.integerScaling
         : key == "pause_on_focus_loss" ? settings.pauseOnFocusLoss
                                        : settings.keepRuns) = *flag;
    } else if (key == "window_size") {
        if (value == "auto") {
            settings.windowWidth = settings.windowHeight = 0;
            return std::nullopt;
        }
        const auto x = value.find('x');
        const auto width = wholeNumber(value.substr(0, x));
        const auto height =
            x == std::string_view::npos ? std::nullopt : wholeNumber(value.substr(x + 1));
        if (!width || !height || *width < kSmallestWindowWidth || *height < kSmallestWindowHeight ||
            *width > kLargestWindowSide || *height > kLargestWindowSide)
            return "expected auto or WIDTHxHEIGHT, at least 320x240";
        settings.windowWidth = *width;
        settings.windowHeight = *height;
    } else if (key == "volume") {
        const auto volume = wholeNumber(value);
        if (!volume || *volume < 0 || *volume > 100) return "expected a number from 0 to 100";
        settings.volume = *volume;
    } else if (key == "speaker") {
        if (value != "cone" && value != "flat") return "expected cone or flat";
        settings.speaker = value == "flat" ? SpeakerModel::Flat : SpeakerModel::Cone;
    } else {
        return "unknown setting \"" + excerpt(key) + "\"";
    }
    return std::nullopt;
}

const char* yesNo(bool flag) {
    return flag ? "yes" : "no";
}

}  // namespace

SettingsRead parseSettings(std::string_view text) {
    SettingsRead read;
    read.found = true;
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        std::optional<std::string> problem;
        if (equals == std::string_view::npos)
            problem = "expected key = value";
        else
            problem = apply(read.settings, trimmed(line.substr(0, equals)),
                            trimmed(line.substr(equals + 1)));
        if (problem)
            read.problems.push_back("line " + std::to_string(number) + ": " + *problem +
                                    "; the default is kept");
    }
    return read;
}

std::string formatSettings(const Settings& settings) {
    std::ostringstream out;
    out << "# Skordavane's settings, written by the game when it ends and read when it starts.\n"
           "# Each line is key = value; a line starting with # is a comment. Options on the\n"
           "# command line win over these for one run. A line the game cannot read is reported\n"
           "# with its number at start-up, and that setting keeps its default.\n"
           "\n"
           "# Start in fullscreen: yes or no (F11 or Alt+Enter switches while playing).\n"
           "fullscreen = "
        << yesNo(settings.fullscreen)
        << "\n\n"
           "# The window's size in pixels, WIDTHxHEIGHT (at least 320x240), or auto for the\n"
           "# largest multiple of 320x240 that fits the desktop well.\n"
           "window_size = ";
    if (settings.windowWidth > 0)
        out << settings.windowWidth << 'x' << settings.windowHeight;
    else
        out << "auto";
    out << "\n\n"
           "# Enlarge the picture by whole numbers only, with black bars: yes or no.\n"
           "integer_scaling = "
        << yesNo(settings.integerScaling)
        << "\n\n"
           "# The sound's volume, from 0 (silent) to 100.\n"
           "volume = "
        << settings.volume
        << "\n\n"
           "# How the speaker sounds: cone (the PC's small speaker) or flat (the plain square\n"
           "# wave).\n"
           "speaker = "
        << (settings.speaker == SpeakerModel::Flat ? "flat" : "cone")
        << "\n\n"
           "# Pause the game when its window loses the keyboard: yes or no (the next key goes\n"
           "# on, as after Pause).\n"
           "pause_on_focus_loss = "
        << yesNo(settings.pauseOnFocusLoss)
        << "\n\n"
           "# Keep every game played in the window as a run in the runs folder, to watch again:\n"
           "# yes or no.\n"
           "keep_runs = "
        << yesNo(settings.keepRuns) << "\n";
    return out.str();
}

Settings rememberedSettings(const Settings& inFile, const Settings& atStart,
                            const Settings& atEnd) {
    Settings kept = inFile;
    auto keep = [](auto& kept, const auto& start, const auto& end) {
        if (end != start) kept = end;
    };
    keep(kept.fullscreen, atStart.fullscreen, atEnd.fullscreen);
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
