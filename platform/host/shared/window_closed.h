#pragma once

namespace sk {

// The player closed the window (or the terminal asked the program to stop): the game saves the
// best scores, as a quit does, and ends.
struct WindowClosed {};

}  // namespace sk
