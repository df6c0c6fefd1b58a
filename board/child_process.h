#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace board {

// What a child may take before it is stopped.
struct ChildLimits {
    std::chrono::seconds cpu{60};
    std::size_t memoryBytes = 512u << 20;  // address space
    std::chrono::milliseconds wall{30000};
    std::size_t outputBytes = 1u << 20;  // standard output and standard error, each
};

struct ChildResult {
    // StoppedByCaller: the caller's watch on the output stopped it; NotStarted: it could not be
    // started, or not watched to its end.
    enum class End { Exited, Signalled, TimedOut, TooMuchOutput, StoppedByCaller, NotStarted };
    End end = End::NotStarted;
    int code = -1;  // the exit code, or the signal
    std::string out;
    std::string err;
    double cpuSeconds = 0;  // user and system time the child used
};

// Shown the child's standard output each time it grows; false stops the child there.
using OutputWatch = std::function<bool(const std::string& outSoFar)>;

// Runs `program` (an absolute path, never through a shell) with `arguments`, `standardInput`
// as its standard input (none when -1), an environment of only `environment`, the limits set in
// the child before it starts, and in the replay sandbox (replay_sandbox.h); kills its whole
// process group when the wall time or the output runs over, or when `watch` says so. The wall
// time holds until the child has ended, whatever it does with its outputs.
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, const ChildLimits& limits,
                     int standardInput = -1, const OutputWatch& watch = {});

}  // namespace board
