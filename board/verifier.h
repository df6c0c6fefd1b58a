#pragma once

#include <cstdint>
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
        VerifierFailed  // the replay broke a limit or could not run: the board's problem
    };
    Kind kind = Kind::VerifierFailed;
    std::string message;
    std::vector<Entry> entries;  // the rounds that decided a score, for Verified
    std::int64_t machineMs = 0;
    double cpuSeconds = 0;
};

// Proves runs by replaying them with `skordavane --verify` in a child process with limits. The
// run's text reaches it as its standard input, from a file in memory that no one else can open.
class Verifier {
  public:
    Verifier(std::string gameProgram, ChildLimits limits, std::int64_t maxMachineMs);

    Verdict verify(const std::string& runText) const;

  private:
    Verdict verdictFrom(const ChildResult& child) const;

    std::string gameProgram_;
    ChildLimits limits_;
    std::int64_t maxMachineMs_;
};

// Reads what `--verify` printed (one JSON object a line) into a verdict, given its exit code.
Verdict readVerifierOutput(int exitCode, const std::string& out, const std::string& err);

}  // namespace board
