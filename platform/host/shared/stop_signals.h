#pragma once

#include <csignal>

namespace sk {

// While one lives, SIGINT, SIGTERM and SIGHUP ask the program to end: the window closes as with
// its close button, a headless run switches off. The host looks at take() whenever machine time
// moves.
//
// A request that no host takes (a second SIGINT or SIGTERM, or the first while a quit saves)
// hurries the program, which then waits for nothing: a save waiting for another program's lock
// gives up, the session's scores kept beside the file for the next save. A hang-up comes more than
// once when a terminal closes (from the terminal and from its shell): after the first, another one
// is the same request. A request left unanswered for a second means the program is stuck (a write
// that never ends): the next SIGINT or SIGTERM ends it as the signal ends any program, once
// nothing is held. A signal that was ignored when the program started (nohup) stays ignored.
//
// The requests are the process's: several of these may live at once (the program's own, the
// window's), and share them.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether a request has come that is not taken yet; takes it.
    bool take();
    // Whether a request has come that no one took: whatever the program waits for while it
    // ends, it waits for no more.
    static bool hurried();
    // Until release(), a request that would end the program at once waits: a short write that
    // must be whole comes first.
    static void hold();
    static void release();

  private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
    struct sigaction previousHangUp_ {};
};

}  // namespace sk
