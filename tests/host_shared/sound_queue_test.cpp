#include "platform/host/shared/sound_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace sk {
namespace {

constexpr int kBuffer = 512;
constexpr int kTarget = kBuffer + kQueueMargin;

struct PlanCase {
    int queued, incoming;
    QueuePlan expected;
};

TEST(SoundQueue, KeepsTheQueueNearOneBufferAndAMargin) {
    const std::vector<PlanCase> cases = {
        {800, 96, {0, 0}},                              // steady: left alone
        {kQueueMargin / 4, 96, {0, 0}},                 // low, not yet dry
        {0, 96, {kTarget - 96, 0}},                     // ran dry (a stall): refilled
        {50, 2000, {0, 50 + 2000 - kTarget}},           // dry, then a catch-up: to the target
        {kTarget + 2 * kQueueMargin - 96, 96, {0, 0}},  // at the upper bound
        {2000, 96, {0, 96}},                            // overfull: the new sound goes
        {900, 2000, {0, 900 + 2000 - kTarget}},         // a catch-up: back to the target
    };
    for (const auto& c : cases) {
        EXPECT_EQ(planQueue(c.queued, c.incoming, kBuffer), c.expected)
            << "queued " << c.queued << ", incoming " << c.incoming;
    }
}

// The machine's side queues 96 samples every 2 ms of wall time; the device takes a buffer
// whenever its own clock, off by `drift`, has played one. Returns the largest queue seen after
// the first second, and counts the buffers the device found short.
struct DeviceRun {
    int largestQueue = 0;
    int shortBuffers = 0;
};

DeviceRun runDevice(double drift, int seconds) {
    DeviceRun run;
    int queue = 0;
    double played = 0;  // samples the device's clock has played since its last buffer
    for (int step = 0; step < seconds * 500; ++step) {
        const QueuePlan plan = planQueue(queue, 96, kBuffer);
        queue += plan.silenceFirst + 96 - plan.dropFirst;
        if (step >= 500) run.largestQueue = std::max(run.largestQueue, queue);
        for (played += 96 * (1 + drift); played >= kBuffer; played -= kBuffer) {
            if (queue < kBuffer && step >= 500) ++run.shortBuffers;
            queue = std::max(0, queue - kBuffer);
        }
    }
    return run;
}

TEST(SoundQueue, DeviceClockDriftNeverBuildsUpDelay) {
    for (const double drift : {-0.002, -0.0001, 0.0, 0.0001, 0.002}) {
        const DeviceRun run = runDevice(drift, 3600);
        EXPECT_LE(run.largestQueue, kTarget + 2 * kQueueMargin) << "drift " << drift;
        // A drifting clock costs one short buffer per margin of drift, and no more.
        const double driftSamples = 3600 * 48000 * std::abs(drift);
        EXPECT_LE(run.shortBuffers, driftSamples / (kQueueMargin / 2) + 1) << "drift " << drift;
    }
}

}  // namespace
}  // namespace sk
