/*
 * Plans how much silence goes ahead of new samples when the queue is nearly empty, or how many to
 * drop when it is overlong.
 */
#include "platform/host/sdl_sound_queue.h"

#include <algorithm>

namespace sk {

QueuePlan planQueue(int queued, int incoming, int deviceBuffer) {
    const int target = deviceBuffer + kQueueMargin;
    if (queued < kQueueMargin / 4) return {std::max(0, target - queued - incoming), 0};
    const int after = queued + incoming;
    if (after > target + 2 * kQueueMargin) return {0, std::min(incoming, after - target)};
    return {};
}

}  // namespace sk
