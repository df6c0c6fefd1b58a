#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runs/run_file.h"
#include "state/run_observer.h"

namespace sk {

// What a replay of a run came to: its rounds, how it ended (nothing when it was still playing
// where the replay stopped: at the run's end line, or for a run without one a machine minute
// after its last key), and each round's fingerprint (round_fingerprint.h).
struct ReplayResult {
    std::vector<RoundRecord> rounds;
    std::optional<RunEnd> end;
    std::vector<std::string> fingerprints;
};

// Exit codes of --verify besides 2 (a run that cannot be read or replayed here).
inline constexpr int kVerified = 0;
inline constexpr int kVerifyDiffers = 1;
inline constexpr int kVerifyUnfinished = 3;

// The verdict on a run: the JSON lines --verify prints (one per replayed round, then the
// result), its exit code, and the first difference between the file and its replay, if any.
struct RunVerdict {
    std::string lines;
    int exitCode = kVerified;
    std::string difference;
};

// Compares a run's summary with what its replay came to.
RunVerdict verdictOn(const RunFile& run, const ReplayResult& replay);

// One round as a JSON object on one line, with its fingerprint:
// {"round":1,"minigame":4,"level":2,"score":96,"best":true,"start_ms":6120,"end_ms":41770,
//  "fingerprint":"9f86d0...(64 hex digits)"}
std::string roundJson(int number, const RoundRecord& round, const std::string& fingerprint);

}  // namespace sk
