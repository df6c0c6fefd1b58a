#pragma once

#include <csignal>

namespace sk {

// While it lives, SIGINT and SIGTERM ask the window to close, as the close button does; a second
// signal ends the program at once. The window looks at requested() whenever machine time moves.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether a signal has come since construction.
    bool requested() const;

  private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

}  // namespace sk
