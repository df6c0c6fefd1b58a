#pragma once

#include <chrono>

namespace sk {

// Wall time as the window sees it: nanoseconds on a steady clock from an arbitrary origin.
using WallTime = std::chrono::nanoseconds;

// The wall time now.
inline WallTime wallClock() {
    return std::chrono::duration_cast<WallTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace sk
