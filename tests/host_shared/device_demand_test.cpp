#include "platform/host/shared/device_demand.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

struct DemandStep {
    MachineTime now;
    bool sounding, drained, wanted;
};

TEST(DeviceDemand, OpenFromTheFirstSoundUntilASecondOfSilencePlayedOut) {
    constexpr MachineTime kIdle = DeviceDemand::kIdleBeforeClose;
    const std::vector<DemandStep> steps = {
        {0, false, true, false},                       // the start: silence, closed
        {kSecond, false, true, false},                 // still nothing to play
        {2 * kSecond, true, true, true},               // a tone: opened
        {2 * kSecond + kIdle / 2, false, true, true},  // a short silence: kept
        {2 * kSecond + kIdle, false, false, true},     // long enough, the queue not yet out
        {2 * kSecond + kIdle + kMillisecond, false, true, false},  // played out: closed
        {5 * kSecond, false, true, false},                         // stays closed in silence
        {6 * kSecond, true, true, true},                           // the next tone opens it again
        {6 * kSecond + kIdle - 1, false, true, true},              // the idle time counts from it
    };
    DeviceDemand demand;
    for (const DemandStep& step : steps) {
        EXPECT_EQ(demand.wanted(step.now, step.sounding, step.drained), step.wanted)
            << "at " << step.now << " ns";
    }
}

}  // namespace
}  // namespace sk
