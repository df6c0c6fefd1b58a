/*
 * Turns the text of a run into a RunFile and writes the lines such a text is made of. parseRunFile
 * drops a last line cut short, gives the lines one by one to a RunParser, which fills the header,
 * rounds and end and checks their order, and then hands the same text to parseKeyScript for the
 * keys. The parser has to see the lines in file order and finish() after the last. The writing
 * functions produce the words that roundLine, endLine and headerLine look for by position, so both
 * sides must change together. What is wrong with a text comes out as a RunFileError.
 */
#include "runs/run_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/excerpt.h"
#include "platform/numbers.h"
#include "runs/rules_version.h"
#include "services/regular_file.h"

namespace sk {

namespace {

constexpr std::string_view kFormatLine = kRunFormatLine;
// The header's lines after the format line, each once, in this order when written.
constexpr std::array<std::string_view, 5> kHeaderNames = {"program", "rules", "played", "sound",
                                                          "best-scores"};

// Splits at any stretch of blanks and tabs, so no word is empty and a blank text gives an empty
// list. The words are views into `text` and last only as long as its characters do.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        // The last word has no blank after it: find_first_of then gives npos, which min turns into
        // the text's size, and the loop ends.
        const auto end = std::min(text.find_first_of(" \t", start), text.size());
        result.push_back(text.substr(start, end - start));
        at = end;
    }
    return result;
}

// Carriage returns go too, so a line ended by CR LF reads like one ended by LF.
std::string_view trimmed(std::string_view text) {
    const auto start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// A whole number of at most nine digits, within [lowest, highest].
std::optional<int> smallNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    // Nine characters at most keep the value within an int of 32 bits: 999999999 still fits.
    if (text.empty() || text.size() > 9) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" gives 12 with `end` at the
    // x; comparing `end` refuses it.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// A score as the score file would take it, read straight to the nearest float (the score
// file's reader goes through a double, which can round a second time).
std::optional<float> score(std::string_view text) {
    // parseNumber only decides whether the text is a number here; its value is not used.
    if (!parseNumber(text)) return std::nullopt;
    // strtof needs a terminating null, which a view into a longer line does not have, hence the
    // copy.
    const float value = std::strtof(std::string(text).c_str(), nullptr);
    // A number too large for a float, such as 1e39, comes back from strtof as infinity and is
    // refused.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Letters, digits and the four signs below, 1 to 64 characters. The cast matters: isalnum is
// undefined for a negative char.
bool isVersionText(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string_view(".+~-").find(c) == std::string_view::npos)
            return false;
    return true;
}

// 2026-12-25T10:13:46+01:00: digits where the pattern has 9, the rest as it stands.
bool isPlayedText(std::string_view text) {
    constexpr std::string_view kPattern = "9999-99-99T99:99:99+99:99";
    // Equal sizes make every index below valid in both texts. Only the shape is compared, not
    // whether the calendar has such a day.
    if (text.size() != kPattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool fits = kPattern[i] == '9'   ? std::isdigit(static_cast<unsigned char>(c))
                          : kPattern[i] == '+' ? (c == '+' || c == '-')
                                               : c == kPattern[i];
        if (!fits) return false;
    }
    return true;
}

// Reads the comment lines of a run; the key lines are left to the key script's parser.
class RunParser {
  public:
    // The file name and the run are kept by reference, so both must outlive the parser.
    RunParser(const std::string& fileName, RunFile& run) : fileName_(fileName), run_(run) {}

    // Sorts a line by its place and first character: the first line must be the format line, blank
    // lines are skipped, and a line without '#' is only noted as a key line. A comment belongs to
    // the header until the first key line and to the summaries after it.
    void line(std::string_view text, int number) {
        number_ = number;
        text = trimmed(text);
        if (number == 1) return formatLine(text);
        if (text.empty()) return;
        if (text.front() != '#') return keyLine();
        // The '#' is dropped before splitting, so "#end" and "# end" give the same words.
        const auto parts = words(text.substr(1));
        if (parts.empty()) fail("an empty comment, which a run does not have");
        // A round or end line before any key line lands in headerLine, and a header line after one
        // lands in tailLine; each refuses the other's words.
        if (part_ == Part::Header && !keysBegan_) return headerLine(parts);
        tailLine(parts);
    }

    // Checks the header alone. A run without an end line passes, and its `end` stays empty.
    void finish() {
        number_ = 0;
        for (std::size_t i = 0; i < kHeaderNames.size(); ++i)
            if (!seen_[i]) fail("the header has no '" + std::string(kHeaderNames[i]) + "' line");
    }

  private:
    // Moves forward only: the first summary line makes it Tail, the end line makes it Ended. While
    // the keys come it is still Header, which is why keysBegan_ is kept beside it.
    enum class Part { Header, Tail, Ended };

    // Never returns, so callers may use an optional right after testing it. The template argument
    // lets a version problem be thrown as RunVersionError, which a handler for RunFileError
    // catches as well.
    template <class Error = RunFileError>
    [[noreturn]] void fail(const std::string& what) const {
        const std::string where = number_ ? ":" + std::to_string(number_) : "";
        throw Error(fileName_ + where + ": " + what);
    }

    void formatLine(std::string_view text) {
        if (!text.starts_with(kFormatLine))
            fail("not a run: a run begins with '" + std::string(kFormatLine) +
                 std::to_string(kRunFormatVersion) + "'");
        // kFormatLine ends in a blank, so what remains is the number alone: "# skordavane run 2"
        // leaves "2".
        const auto version = smallNumber(text.substr(kFormatLine.size()), 1, 1'000'000);
        if (!version) fail("the run format's version is not a number: '" + excerpt(text) + "'");
        // Older formats pass and are remembered in the header, as summarisedInFormat needs to know
        // them.
        if (*version > kRunFormatVersion)
            fail<RunVersionError>("the run is in format " + std::to_string(*version) +
                                  ", newer than this program reads (format " +
                                  std::to_string(kRunFormatVersion) +
                                  "): it needs a newer skordavane");
        run_.header.formatVersion = *version;
    }

    void keyLine() {
        if (part_ != Part::Header) fail("a key or clock line after the run's summary");
        keysBegan_ = true;
    }

    void headerLine(const std::vector<std::string_view>& parts) {
        // The name's place in kHeaderNames is also its place in seen_. parts[0] exists because
        // line() has refused an empty comment.
        std::size_t index = 0;
        while (index < kHeaderNames.size() && kHeaderNames[index] != parts[0]) ++index;
        if (index == kHeaderNames.size())
            fail("'" + excerpt(parts[0]) + "' is not a line of a run's header");
        if (seen_[index]) fail("a second '" + std::string(parts[0]) + "' line in the header");
        seen_[index] = true;
        const std::vector<std::string_view> values(parts.begin() + 1, parts.end());
        // The one header line with several values, so it leaves before the check for a single one.
        if (parts[0] == "best-scores") return bestScores(values);
        if (values.size() != 1) fail("the '" + std::string(parts[0]) + "' line takes one value");
        headerValue(parts[0], values[0]);
    }

    // The last branch takes "sound" without asking: headerLine has refused unknown names and sent
    // best-scores elsewhere. A name added to kHeaderNames needs its own branch here, or it would
    // be read as the sound.
    void headerValue(std::string_view name, std::string_view value) {
        RunHeader& header = run_.header;
        if (name == "program") {
            if (!isVersionText(value)) fail("'" + excerpt(value) + "' is not a program version");
            header.programVersion = value;
        } else if (name == "rules") {
            rules(value);
        } else if (name == "played") {
            if (!isPlayedText(value))
                fail("expected the date and time as 2026-12-25T10:13:46+01:00, not '" +
                     excerpt(value) + "'");
            header.played = value;
        } else {
            if (value != "on" && value != "off") fail("expected 'sound on' or 'sound off'");
            header.soundOn = value == "on";
        }
    }

    void rules(std::string_view value) {
        const auto version = smallNumber(value, 1, 1'000'000);
        if (!version) fail("the rules version is not a number: '" + excerpt(value) + "'");
        // Unlike the format, the rules must match exactly: older ones are refused as well as newer
        // ones.
        if (*version != kRulesVersion) {
            // The program's version is known here only if its line came before this one, as
            // runHeaderText writes them; otherwise the message does without it.
            const std::string played = run_.header.programVersion.empty()
                                           ? ""
                                           : " (skordavane " + run_.header.programVersion + ")";
            fail<RunVersionError>(
                "the run was played under rules " + std::to_string(*version) + played +
                "; this program plays rules " + std::to_string(kRulesVersion) +
                " and would replay it differently: it needs a skordavane of rules " +
                std::to_string(*version));
        }
        run_.header.rulesVersion = *version;
    }

    void bestScores(const std::vector<std::string_view>& values) {
        // The count must match before the loop, which uses the same index for the words and for
        // the header's array. Index 0 is minigame 1, hence the + 1 in the message.
        if (values.size() != run_.header.bestScores.size())
            fail("the 'best-scores' line takes " + std::to_string(kMinigameCount) +
                 " scores, not " + std::to_string(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto value = score(values[i]);
            if (!value)
                fail("best score " + std::to_string(i + 1) + " ('" + excerpt(values[i]) +
                     "') is not a score the score file takes");
            run_.header.bestScores[i] = *value;
        }
    }

    void tailLine(const std::vector<std::string_view>& parts) {
        if (part_ == Part::Ended) fail("a line after the run's end");
        // Set before the line is read, so that any key line after a summary is refused by keyLine.
        part_ = Part::Tail;
        if (parts[0] == "round") return roundLine(parts);
        if (parts[0] == "end") return endLine(parts);
        fail("'" + excerpt(parts[0]) + "' is not a line of a run (after the header, only keys, " +
             "rounds and the end)");
    }

    // round N minigame M level L (score S best yes|no | left) start A end B
    void roundLine(const std::vector<std::string_view>& parts) {
        // A left round has 11 words with "left" at 6; a scored one has 14, with score, S, best and
        // yes or no at 6 to 9. The counts are settled first because the words are then read by
        // index.
        const bool left = parts.size() == 11 && parts[6] == "left";
        if (!left && parts.size() != 14) fail("a round line is malformed");
        // The place of the last word before "start". With 6 the times are at 8 and 10, with 9 at
        // 11 and 13.
        const std::size_t times = left ? 6 : 9;
        expectWords(parts, {{0, "round"},
                            {2, "minigame"},
                            {4, "level"},
                            {times + 1, "start"},
                            {times + 3, "end"}});
        const auto number = smallNumber(parts[1], 1, 1'000'000'000);
        // Rounds count up from 1 without gaps or repeats: with two rounds held, only 3 is
        // accepted.
        if (!number || *number != static_cast<int>(run_.rounds.size()) + 1)
            fail("expected round " + std::to_string(run_.rounds.size() + 1));
        RoundRecord round;
        round.minigame = checked(smallNumber(parts[3], 1, kMinigameCount), "minigame");
        round.level = checked(smallNumber(parts[5], 1, kLevelCount), "level");
        // A left round keeps the record's defaults for its score and best.
        if (!left) roundScore(parts, round);
        round.startMs = millisecond(parts[times + 2]);
        round.endMs = millisecond(parts[times + 4]);
        const std::int64_t previousEnd = run_.rounds.empty() ? 0 : run_.rounds.back().endMs;
        // Touching times are allowed: after a round that ended at 5000, a start at 5000 passes and
        // 4999 does not. The first round is measured against 0.
        if (round.startMs < previousEnd || round.endMs < round.startMs)
            fail("the round's times go back");
        run_.rounds.push_back(round);
    }

    void roundScore(const std::vector<std::string_view>& parts, RoundRecord& round) {
        expectWords(parts, {{6, "score"}, {8, "best"}});
        round.score = score(parts[7]);
        if (!round.score) fail("the round's score '" + excerpt(parts[7]) + "' is not a score");
        if (parts[9] != "yes" && parts[9] != "no") fail("expected 'best yes' or 'best no'");
        round.newBest = parts[9] == "yes";
    }

    void endLine(const std::vector<std::string_view>& parts) {
        if (parts.size() != 3 || (parts[2] != "quit" && parts[2] != "closed"))
            fail("expected '# end MS quit' or '# end MS closed'");
        RunEnd end{parts[2] == "quit" ? RunEnding::Quit : RunEnding::Closed, millisecond(parts[1])};
        // The end may fall in the very millisecond the last round ended. It is not compared with
        // the keys, which are not yet read.
        if (!run_.rounds.empty() && end.ms < run_.rounds.back().endMs)
            fail("the run ends before its last round");
        run_.end = end;
        part_ = Part::Ended;
    }

    struct Expected {
        std::size_t index;
        std::string_view word;
    };
    // Indexes `parts` without a check, so the caller must have settled the number of words.
    void expectWords(const std::vector<std::string_view>& parts,
                     std::initializer_list<Expected> expected) const {
        for (const auto& [index, word] : expected)
            if (parts[index] != word)
                fail("expected '" + std::string(word) + "' in the round line, not '" +
                     excerpt(parts[index]) + "'");
    }

    int checked(std::optional<int> value, const std::string& what) const {
        if (!value) fail("the round's " + what + " is out of range");
        return *value;
    }

    std::int64_t millisecond(std::string_view text) const {
        const auto value = parseMillisecond(text);
        if (!value) fail("'" + excerpt(text) + "' is not a machine millisecond");
        return *value;
    }

    const std::string& fileName_;
    RunFile& run_;
    int number_ = 0;
    Part part_ = Part::Header;
    bool keysBegan_ = false;
    // One flag for each of kHeaderNames, by the same index: it refuses a second line and lets
    // finish() find a missing one.
    std::array<bool, kHeaderNames.size()> seen_{};
};

// The recorder ends every line it writes, so a last line without its end was cut short as it
// was written (a full disk, a kill): it is no part of the run, which ends before it. A text of
// one line is left whole, for its first line to say whether it is a run at all.
std::string_view withoutLineCutShort(std::string_view text) {
    const auto lastEnd = text.rfind('\n');
    return lastEnd == std::string_view::npos ? text : text.substr(0, lastEnd + 1);
}

// Takes the last event as the latest; a run without keys gives 0.
std::int64_t lastKeyMs(const RunFile& run) {
    return run.keys.events.empty() ? 0 : run.keys.events.back().millisecond;
}

}  // namespace

// Finds the fewest digits in exponent form, then rewrites them plainly. For 12.5, "1e+01" and
// "1.2e+01" read back as other floats and "1.25e+01" matches: three digits and exponent 1 leave 3
// - 1 - 1 = 1 decimal, "12.5". The value must be finite, as only then does the text hold the 'e'
// searched for below.
std::string shortestDecimal(float value) {
    // Nine significant digits always read back as the same float; fewer often do. Written
    // plainly (100, 0.001) unless that would need many zeros (1e+20, 1e-07).
    char text[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    const char* exponentAt = std::strchr(text, 'e');
    const int exponent = std::atoi(exponentAt + 1);
    // Counts only the digits before the 'e', so a sign or a point does not add to the precision.
    const int digits =
        static_cast<int>(std::count_if(static_cast<const char*>(text), exponentAt, [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }));
    // 1e-06 is still written as 0.000001, while 1e-07 keeps its exponent.
    if (exponent < -6 || exponent > 15) return text;
    // max keeps the precision from going negative: 100 has one digit and exponent 2, which would
    // give -2.
    std::snprintf(text, sizeof text, "%.*f", std::max(0, digits - 1 - exponent),
                  static_cast<double>(value));
    return text;
}

// The lines come in the order of kHeaderNames. The program version and `played` must be filled in,
// since headerLine refuses a line without its value.
std::string runHeaderText(const RunHeader& header) {
    std::string text = std::string(kFormatLine) + std::to_string(header.formatVersion) + "\n";
    text += "# program " + header.programVersion + "\n";
    text += "# rules " + std::to_string(header.rulesVersion) + "\n";
    text += "# played " + header.played + "\n";
    text += std::string("# sound ") + (header.soundOn ? "on" : "off") + "\n";
    text += "# best-scores";
    for (float best : header.bestScores) text += " " + shortestDecimal(best);
    return text + "\n";
}

// `number` counts from 1. A scored round gives the 14 words roundLine expects, a left one 11, as
// in "# round 1 minigame 3 level 1 left start 1000 end 4500"; a left round's newBest is not
// written.
std::string roundSummaryLine(int number, const RoundRecord& round) {
    std::string line = "# round " + std::to_string(number) + " minigame " +
                       std::to_string(round.minigame) + " level " + std::to_string(round.level);
    if (round.score)
        line +=
            " score " + shortestDecimal(*round.score) + " best " + (round.newBest ? "yes" : "no");
    else
        line += " left";
    return line + " start " + std::to_string(round.startMs) + " end " +
           std::to_string(round.endMs) + "\n";
}

// Works on its own copy, so the caller's record stays as it was. The best mark goes with the
// score, because a left line has no place for it.
RoundRecord summarisedInFormat(int formatVersion, RoundRecord round) {
    constexpr int kUnscoredInFormat1 = 7;
    if (formatVersion == 1 && round.minigame == kUnscoredInFormat1) {
        round.score.reset();
        round.newBest = false;
    }
    return round;
}

std::string runEndLine(const RunEnd& end) {
    return "# end " + std::to_string(end.ms) + (end.how == RunEnding::Quit ? " quit" : " closed") +
           "\n";
}

std::int64_t replayStopMs(const RunFile& run) {
    constexpr std::int64_t kReplayAfterLastKeyMs = 60'000;
    // A last key at 5000 gives 65000; without any key the stop is at 60000.
    if (!run.end) return lastKeyMs(run) + kReplayAfterLastKeyMs;
    // A quit comes within the millisecond the end line names.
    return run.end->how == RunEnding::Closed ? run.end->ms : run.end->ms + 1;
}

std::int64_t claimedLengthMs(const RunFile& run) {
    // Neither is sure to be the later one, as parsing does not compare the end line with the keys.
    return std::max(run.end ? run.end->ms : 0, lastKeyMs(run));
}

RunFile parseRunFile(std::string_view text, const std::string& fileName) {
    // Done before anything is read, so that the parser and parseKeyScript see the same text.
    text = withoutLineCutShort(text);
    RunFile run;
    RunParser parser(fileName, run);
    int number = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // `number` still counts the lines before this one, hence the + 1 in the message.
        if (line.size() > kLongestKeyScriptLine)
            throw RunFileError(fileName + ":" + std::to_string(number + 1) +
                               ": the line is longer than " +
                               std::to_string(kLongestKeyScriptLine) + " characters");
        parser.line(line, ++number);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (number == 0) throw RunFileError(fileName + ": the file is empty, not a run");
    parser.finish();
    try {
        // Gets the whole text, header and summaries included, and so relies on the key script's
        // parser passing over '#' lines.
        run.keys = parseKeyScript(text, fileName);
    } catch (const KeyScriptError& error) {
        // Turned into a RunFileError, so that callers have one type to catch for a bad run.
        throw RunFileError(error.what());
    }
    if (!run.keys.clockSeconds) throw RunFileError(fileName + ": the run has no clock line");
    return run;
}

RunFile loadRunFile(const std::string& path) {
    std::string text;
    try {
        // The size limit applies while reading, before any parsing; the path then serves as the
        // file name in messages.
        text = readRegularFile(path, kLargestKeyScript);
    } catch (const FileReadError& error) {
        throw RunFileError("cannot read the run " + std::string(error.what()));
    }
    return parseRunFile(text, path);
}

}  // namespace sk
