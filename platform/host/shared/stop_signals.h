#pragma once

#include <csignal>

namespace sk {

// While it lives, SIGINT, SIGTERM and SIGHUP ask the program to end: the window closes as with
// its close button, a headless run switches off. A second SIGINT or SIGTERM ends the program at
// once; a hang-up comes more than once when a terminal closes (from the terminal and from its
// shell), and another one is the same request. A signal that was ignored when the program
// started (nohup) stays ignored. The host looks at take() whenever machine time moves.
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
    struct sigaction previousHangUp_ {};
};

}  // namespace sk
