// The stop signals as the program sees them: which requests a host takes, which hurry the
// program's ending, a terminal's repeated hang-up, and a stuck program ended by force.
#include "platform/host/shared/stop_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace sk {
namespace {

struct Requests {
    const char* name;
    std::vector<int> signals;
    bool taken;    // a host takes a request
    bool hurried;  // and one is left that no host took
};

class StopRequestsCome : public ::testing::TestWithParam<Requests> {};

TEST_P(StopRequestsCome, AsTheHostAndTheEndingSeeThem) {
    StopSignals signals;
    for (const int signal : GetParam().signals) std::raise(signal);
    EXPECT_EQ(signals.take(), GetParam().taken);
    // What hurries the ending is a request of its own.
    EXPECT_EQ(signals.take(), GetParam().hurried);
}

TEST_P(StopRequestsCome, HurryTheEndingWhenNoHostTookOne) {
    StopSignals signals;
    for (const int signal : GetParam().signals) std::raise(signal);
    signals.take();
    EXPECT_EQ(StopSignals::hurried(), GetParam().hurried);
    // Asking takes nothing: the ending stays hurried.
    EXPECT_EQ(StopSignals::hurried(), GetParam().hurried);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopRequestsCome,
    ::testing::Values(Requests{"None", {}, false, false},
                      Requests{"OneTerminate", {SIGTERM}, true, false},
                      Requests{"OneInterrupt", {SIGINT}, true, false},
                      Requests{"OneHangUp", {SIGHUP}, true, false},
                      Requests{"TwoTerminates", {SIGTERM, SIGTERM}, true, true},
                      Requests{"InterruptThenTerminate", {SIGINT, SIGTERM}, true, true},
                      // A closing terminal hangs up from the terminal and from its shell.
                      Requests{"TwoHangUps", {SIGHUP, SIGHUP}, true, false},
                      Requests{"HangUpThenInterrupt", {SIGHUP, SIGINT}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StopSignals, AllThatLiveShareTheRequestsAndLeaveTheSignalsAsTheyFoundThem) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        StopSignals program;
        {
            StopSignals window;
            std::raise(SIGTERM);
            EXPECT_TRUE(window.take());
        }
        std::raise(SIGTERM);
        EXPECT_TRUE(StopSignals::hurried());
        EXPECT_TRUE(program.take());
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(StopSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &previous);
    {
        StopSignals signals;
        std::raise(SIGHUP);
        EXPECT_FALSE(signals.take());
    }
    ::sigaction(SIGHUP, &previous, nullptr);
}

// How a child given two SIGTERMs more than a second apart, with nothing answered between them,
// ended: whether it went on past the second, and the signal that ended it (0: none).
struct StuckEnd {
    bool wentOn = false;
    int signal = 0;
};

// With `holding`, the second comes while a write is held, which the child then ends.
StuckEnd stuckChild(bool holding) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        StopSignals signals;
        std::raise(SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        if (holding) StopSignals::hold();
        std::raise(SIGTERM);
        if (::write(pipe[1], "+", 1) != 1) ::_exit(3);
        StopSignals::release();
        ::_exit(0);
    }
    ::close(pipe[1]);
    char mark = 0;
    StuckEnd end;
    end.wentOn = ::read(pipe[0], &mark, 1) == 1;
    ::close(pipe[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

TEST(StopSignals, ARequestUnansweredForASecondLetsTheNextEndTheProgramOnceNothingIsHeld) {
    const StuckEnd stuck = stuckChild(false);
    EXPECT_FALSE(stuck.wentOn);
    EXPECT_EQ(stuck.signal, SIGTERM);
    const StuckEnd writing = stuckChild(true);
    EXPECT_TRUE(writing.wentOn);
    EXPECT_EQ(writing.signal, SIGTERM);
}

TEST(StopSignals, ARequestAnsweredInTimeEndsNothingByForce) {
    StopSignals signals;
    std::raise(SIGTERM);
    EXPECT_TRUE(signals.take());
    std::raise(SIGTERM);
    EXPECT_TRUE(StopSignals::hurried());
    std::raise(SIGTERM);
    EXPECT_TRUE(StopSignals::hurried());
}

}  // namespace
}  // namespace sk
