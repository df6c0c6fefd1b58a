#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_script.h"
#include "state/run_observer.h"

namespace sk {

// The version of the run format this program writes; it reads the older ones too, and refuses a
// newer one. Format 1 summarised every round of minigame 7 as left, even one that ended with a
// score; format 2 gives them their score, as every other minigame's.
inline constexpr int kRunFormatVersion = 2;
// A run file's first line begins so, its format's version after it.
inline constexpr std::string_view kRunFormatLine = "# skordavane run ";

// What a run file says before its keys: what its replay needs, and when it was played.
struct RunHeader {
    int formatVersion = kRunFormatVersion;
    std::string programVersion;
    int rulesVersion = 0;
    std::string played;  // local date and time with its offset: 2026-12-25T10:13:46+01:00
    bool soundOn = true;
    // The best scores the run started from, minigames 1 to kMinigameCount.
    std::array<float, kMinigameCount> bestScores{};
};

// How a run ended: the player quit, or closed the window (which saves, as a quit does, but no
// key says so), at a machine millisecond.
enum class RunEnding { Quit, Closed };
struct RunEnd {
    RunEnding how = RunEnding::Quit;
    std::int64_t ms = 0;
    bool operator==(const RunEnd&) const = default;
};

// A run file read back: its header, its keys, its rounds and how it ended (nothing for a run
// cut short, as by a kill).
struct RunFile {
    RunHeader header;
    KeyScript keys;
    std::vector<RoundRecord> rounds;
    std::optional<RunEnd> end;
};

// A run that cannot be played here, with the reason (the file and line, or the version it
// needs).
class RunFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A sound run that this program does not replay: played under other rules, or in a newer format.
class RunVersionError : public RunFileError {
  public:
    using RunFileError::RunFileError;
};

// The lines a run file is made of, each ending in a line feed. The header is written once the
// best scores are read; the clock line follows it, then the keys, as the machine records them;
// at the end the rounds' summaries and the end.
std::string runHeaderText(const RunHeader& header);
std::string roundSummaryLine(int number, const RoundRecord& round);
std::string runEndLine(const RunEnd& end);

// `round` as a run file of format `formatVersion` summarises it.
RoundRecord summarisedInFormat(int formatVersion, RoundRecord round);

// A score as the shortest decimal that reads back as the same float.
std::string shortestDecimal(float value);

// Reads a run strictly: every header line once, in the header, a known format and this
// program's rules, scores the score file would take, summaries that follow the keys. A last line
// without its line end was cut short as it was written: the run ends before it.
RunFile parseRunFile(std::string_view text, const std::string& fileName);
// The machine millisecond a replay of `run` stops at: at its end line, which a replay that
// verifies ends at (where the window closed, or within the millisecond of the quit); a run
// without one a machine minute after its last key, as a headless run gives up.
std::int64_t replayStopMs(const RunFile& run);
// The latest machine millisecond the run says it reaches: its end line's, or its last key's.
std::int64_t claimedLengthMs(const RunFile& run);

// Reads a run file within the key scripts' limits.
RunFile loadRunFile(const std::string& path);

}  // namespace sk
