#include "platform/host/shared/stop_signals.h"

namespace sk {

namespace {

volatile std::sig_atomic_t stopSignalled = 0;

void onStopSignal(int) {
    stopSignalled = 1;
}

// Takes `signal` with `flags`, unless it is ignored: whoever started the program asked so.
void watch(int signal, unsigned flags, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(flags);
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
    stopSignalled = 0;
    // The second signal finds the default action again.
    watch(SIGINT, SA_RESETHAND, previousInterrupt_);
    watch(SIGTERM, SA_RESETHAND, previousTerminate_);
    watch(SIGHUP, 0, previousHangUp_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    sigaction(SIGHUP, &previousHangUp_, nullptr);
}

bool StopSignals::take() {
    if (stopSignalled == 0) return false;
    stopSignalled = 0;
    return true;
}

}  // namespace sk
