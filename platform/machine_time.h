#pragma once

#include <cstdint>

namespace sk {

// Machine time in nanoseconds since the program started. It moves only by the modelled cost of
// what the machine does and by waits for sound and keys, never by the wall clock.
using MachineTime = std::int64_t;

constexpr MachineTime kMicrosecond = 1'000;
constexpr MachineTime kMillisecond = 1'000'000;
constexpr MachineTime kSecond = 1'000'000'000;

// The sound system counts durations in units of 1/400 second.
constexpr MachineTime kSoundUnit = kSecond / 400;
// A clock tick, the unit of a tone's duration, counts as this many sound units.
constexpr float kSoundUnitsPerTick = 22.0f;

// The latest machine millisecond a key, a screenshot or the switch-off can be set for: about
// three years of play, far beyond any run and far below where machine time would overflow.
constexpr std::int64_t kLatestMillisecond = 100'000'000'000;

}  // namespace sk
