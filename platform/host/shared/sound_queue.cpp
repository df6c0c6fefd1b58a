/*
 * Plans from the three sample counts alone, keeping no state between calls.
 */
#include "platform/host/shared/sound_queue.h"

#include <algorithm>

namespace sk {

QueuePlan planQueue(int queued, int incoming, int deviceBuffer) {
    const int target = deviceBuffer + kQueueMargin;
    // With a buffer of 1024, 100 queued and 800 incoming, 604 silent samples reach the target of
    // 1504.
    const int silence = queued < kQueueMargin / 4 ? std::max(0, target - queued - incoming) : 0;
    const int after = queued + silence + incoming;
    const int drop = after > target + 2 * kQueueMargin ? std::min(incoming, after - target) : 0;
    return {silence, drop};
}

}  // namespace sk
