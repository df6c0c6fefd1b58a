#include "platform/host/shared/stop_signals.h"

namespace sk {

namespace {

volatile std::sig_atomic_t stopSignalled = 0;

void onStopSignal(int) {
    stopSignalled = 1;
}

}  // namespace

StopSignals::StopSignals() {
    stopSignalled = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the second signal finds the default action again
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

bool StopSignals::take() {
    if (stopSignalled == 0) return false;
    stopSignalled = 0;
    return true;
}

}  // namespace sk
