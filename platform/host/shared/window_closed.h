#pragma once

namespace sk {

// The player closed the window (or the terminal asked the program to stop): the game saves the
// best scores, as a quit does, and ends.
struct WindowClosed {
    // Closed by a stop signal: there may be no one to read the screen (a hang-up means no one is
    // there), so nothing waits for a key.
    bool bySignal = false;
};

}  // namespace sk
