#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/board_store.h"
#include "board/child_process.h"

namespace board {

// What the game's replay said of a run.
struct Verdict {
    enum class Kind {
        Verified,       // the replay ends as the run's summary says
        Refused,        // forged, damaged, unreadable or unfinished: the message says which
        OtherRules,     // made under another rules version (or a newer format)
        TooLong,        // longer in machine time than the board takes
        OverBudget,     // its sender has claimed more machine time lately than the board gives
        VerifierFailed  // the replay broke a limit or could not run: the board's problem
    };
    Kind kind = Kind::VerifierFailed;
    std::string message;
    std::vector<Entry> entries;  // the rounds that decided a score, for Verified
    std::int64_t machineMs = 0;
    std::optional<std::int64_t> claimedMs;  // what the run said it lasts, before its replay
    int retryAfterSeconds = 0;              // for OverBudget
    double cpuSeconds = 0;
};

// Asked, before a replay, whether the sender may have the machine time the run claims: nothing
// when it may (and is charged), else the seconds until it may.
using ClaimCheck = std::function<std::optional<int>(std::int64_t claimedMs)>;

// Proves runs by replaying them with `skordavane --verify` in a child process with limits. The
// run's text reaches it as its standard input, from a file in memory that no one else can open.
// The game refuses, before any replay, a run that claims more than the board takes or has no
// end, and says what the others claim; a replay the sender's claims have no room for is stopped
// as it begins.
class Verifier {
  public:
    Verifier(std::string gameProgram, ChildLimits limits, std::int64_t maxMachineMs);

    Verdict verify(const std::string& runText, const ClaimCheck& mayReplay = {}) const;

  private:
    Verdict verdictFrom(const ChildResult& child, std::optional<int> wait) const;

    std::string gameProgram_;
    ChildLimits limits_;
    std::int64_t maxMachineMs_;
};

// Reads what `--verify --claim-first` printed (one JSON object a line) into a verdict, given its
// exit code: the kind of a refusal from its verdict line, never from the words of a message.
Verdict readVerifierOutput(int exitCode, const std::string& out, const std::string& err);

}  // namespace board
