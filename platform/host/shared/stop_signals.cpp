#include "platform/host/shared/stop_signals.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace sk {

namespace {

// A request the program has not answered in this time (nanoseconds) means that it is stuck.
constexpr std::int64_t kAnswerWithin = 1'000'000'000;

// What the handler shares with the program: lock-free atomics, safe in a signal handler.
std::atomic<int> requests{0};
std::atomic<bool> hungUp{false};
std::atomic<std::int64_t> unansweredSince{0};  // 0: every request answered
std::atomic<bool> held{false};
std::atomic<int> forceWaiting{0};  // the signal that ends the program once nothing is held
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free);

// The program's own: how many requests it took, and how many StopSignals live.
int taken = 0;
int watchers = 0;

std::int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The program ends as `signal` ends one that does not watch it.
void endAsTheSignalDoes(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Ends the program with the signal waiting for it, unless something is held.
void forceUnlessHeld() {
    if (held.load()) return;
    if (const int signal = forceWaiting.exchange(0)) endAsTheSignalDoes(signal);
}

void answered() {
    unansweredSince.store(0);
}

void onStopSignal(int signal) {
    if (signal == SIGHUP && hungUp.exchange(true)) return;
    const std::int64_t now = monotonicNow();
    std::int64_t since = 0;
    if (!unansweredSince.compare_exchange_strong(since, now) && now - since > kAnswerWithin) {
        forceWaiting.store(signal);
        forceUnlessHeld();
    }
    requests.fetch_add(1);
}

// Takes `signal`, unless it is ignored: whoever started the program asked so. The handler
// leaves a system call it interrupts (no SA_RESTART), so that a wait ends at once.
void watch(int signal, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
    if (watchers++ == 0) {
        requests = 0;
        taken = 0;
        hungUp = false;
        unansweredSince = 0;
        held = false;
        forceWaiting = 0;
    }
    watch(SIGINT, previousInterrupt_);
    watch(SIGTERM, previousTerminate_);
    watch(SIGHUP, previousHangUp_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    sigaction(SIGHUP, &previousHangUp_, nullptr);
    --watchers;
}

bool StopSignals::take() {
    if (requests.load() == taken) return false;
    ++taken;
    answered();
    return true;
}

bool StopSignals::hurried() {
    if (requests.load() == taken) return false;
    answered();
    return true;
}

void StopSignals::hold() {
    held.store(true);
}

void StopSignals::release() {
    held.store(false);
    forceUnlessHeld();
}

}  // namespace sk
