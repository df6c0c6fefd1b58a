// A long replay says how far it has come, on a wall clock the test moves by hand.
#include "app/runs/replay_meter.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "platform/pass_memo.h"

namespace sk {
namespace {

using namespace std::chrono_literals;

// The replay's own host: it counts the looks it is given.
struct CountingHost final : Host {
    void timePassed(const HostView&, std::vector<std::string>&) override { ++looks; }
    int looks = 0;
};

// A replay of 40 machine seconds that runs 4 machine seconds a wall second: each look of the
// machine, every 10 machine milliseconds, takes 2.5 ms of wall time.
struct ReplayMeterTest : testing::Test {
    void runTo(std::int64_t ms) {
        for (; machineMs < ms; machineMs += 10) {
            wall += 2500us;
            PassMemo memo(screen, false);
            std::vector<std::string> typed;
            meter->timePassed(HostView(machineMs * kMillisecond, screen, memo, true), typed);
        }
    }
    Screen screen;
    CountingHost host;
    std::ostringstream out;
    WallTime wall{0};
    std::int64_t machineMs = 0;
    std::optional<ReplayMeter> meter{std::in_place, host, 40'000, out, [this] { return wall; }};
};

TEST_F(ReplayMeterTest, AReplayOverWithinAFewSecondsSaysNothing) {
    runTo(11'000);  // 2.75 s of wall time
    meter.reset();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(host.looks, 1100);
}

TEST_F(ReplayMeterTest, ALongerOneRedrawsItsLineOnceASecondAndEndsIt) {
    runTo(20'000);  // 5 s of wall time: shown at 3 s and at 4 s
    EXPECT_EQ(out.str(),
              "\rskordavane: replayed 00:00:12 of 00:00:40 machine time (30 %)"
              "\rskordavane: replayed 00:00:16 of 00:00:40 machine time (40 %)");
    EXPECT_EQ(host.looks, 2000) << "every look reaches the replay's host";
    out.str("");
    meter.reset();
    EXPECT_EQ(out.str(), "\rskordavane: replayed 00:00:19 of 00:00:40 machine time (49 %)\n");
}

}  // namespace
}  // namespace sk
