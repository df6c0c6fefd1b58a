#pragma once

#include <csignal>

namespace sk {

// While it lives, SIGINT and SIGTERM ask the program to end: the window closes as with its close
// button, a headless run switches off. A second signal ends the program at once. The host looks
// at take() whenever machine time moves.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether a signal has come since construction, or since the last time it was taken.
    bool take();

  private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

}  // namespace sk
