#pragma once

namespace sk {

// What to do with freshly rendered sound before it joins the device's queue, which the device
// drains at its own clock while the speaker's sound is rendered at the machine's pace.
struct QueuePlan {
    int silenceFirst = 0;  // samples of silence to queue before the new sound
    int dropFirst = 0;     // samples at the start of the new sound to leave out
    bool operator==(const QueuePlan&) const = default;
};

// Keeps the queue near one device buffer plus a margin (kQueueMargin samples): refilled with
// silence when it has nearly run dry (a stall, or a device clock a little fast), trimmed when it
// has grown by more than two margins (a device clock a little slow, or the catch-up after a
// stall), so that sound and picture never drift apart.
QueuePlan planQueue(int queued, int incoming, int deviceBuffer);

// 10 ms at 48 kHz: what the queue holds beyond one device buffer.
inline constexpr int kQueueMargin = 480;

}  // namespace sk
