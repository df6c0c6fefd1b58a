/*
 * Tracks when the last queued tone ends and passes each tone and silencing to the listeners, which
 * it does not own.
 */
#include "platform/speaker.h"

#include <algorithm>

namespace sk {

void Speaker::queue(const ToneSegment& tone) {
    busyUntil_ = std::max(busyUntil_, tone.end);
    for (auto* listener : listeners_) listener->toneQueued(tone);
}

void Speaker::silence(MachineTime at) {
    // The minimum keeps a silence after the last tone from moving its end later.
    busyUntil_ = std::min(busyUntil_, at);
    for (auto* listener : listeners_) listener->silencedAt(at);
}

void Speaker::addListener(SpeakerListener* listener) {
    listeners_.push_back(listener);
}

void Speaker::removeListener(SpeakerListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace sk
