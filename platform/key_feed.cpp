/*
 * Merges two queues of keys, a script given at the start and keys typed live, into the keyboard,
 * and records each key entered once recordTo has been called. typed() stamps a key, nextKeyTime()
 * tells when the earliest waiting key falls due, and deliver() enters all that are due. Both
 * queues must be in time order, since only their fronts are compared.
 */
#include "platform/key_feed.h"

#include <algorithm>
#include <stdexcept>

#include "platform/excerpt.h"

namespace sk {

namespace {

// Rounds up: a time part way from millisecond 5 to 6 gives 6, exactly 5 stays 5.
std::int64_t millisecondAtOrAfter(MachineTime time) {
    return (time + kMillisecond - 1) / kMillisecond;
}

}  // namespace

KeyFeed::KeyFeed(std::vector<KeyEvent> scripted) : scripted_(std::move(scripted)) {
    if (!scripted_.empty()) lastScripted_ = scripted_.back().millisecond * kMillisecond;
}

// Keeps a pointer to `services`, which must outlive the recording. The clock line is written at
// once, ahead of the keys recorded from here on.
void KeyFeed::recordTo(SessionServices& services, int clockSeconds) {
    recording_ = &services;
    recording_->record("clock " + formatClock(clockSeconds) + "\n");
}

void KeyFeed::typed(const std::string& key, MachineTime now) {
    typed_.push_back({millisecondAtOrAfter(now), key});
}

void KeyFeed::deliver(MachineTime now, Keyboard& keyboard) {
    // Rounds down where typed() rounds up, so a key stamped 6 waits until machine time has fully
    // reached 6.
    const std::int64_t millisecond = now / kMillisecond;
    // Both sources are in time order; merge them so that keys enter in the order typed.
    std::size_t nextTyped = 0;
    while (true) {
        const bool scriptDue =
            nextScripted_ < scripted_.size() && scripted_[nextScripted_].millisecond <= millisecond;
        const bool typedDue =
            nextTyped < typed_.size() && typed_[nextTyped].millisecond <= millisecond;
        if (!scriptDue && !typedDue) break;
        // On a tie the script goes first. With script keys at 3 and 7 and typed keys at 3 and 5,
        // delivery at 6 enters script 3, typed 3, typed 5; script 7 waits.
        const bool scriptFirst = scriptDue && (!typedDue || scripted_[nextScripted_].millisecond <=
                                                                typed_[nextTyped].millisecond);
        enter(scriptFirst ? scripted_[nextScripted_++] : typed_[nextTyped++], keyboard);
    }
    typed_.erase(typed_.begin(), typed_.begin() + static_cast<long>(nextTyped));
}

std::optional<MachineTime> KeyFeed::nextKeyTime() const {
    std::optional<std::int64_t> next;
    if (nextScripted_ < scripted_.size()) next = scripted_[nextScripted_].millisecond;
    if (!typed_.empty())
        next = next ? std::min(*next, typed_.front().millisecond) : typed_.front().millisecond;
    if (!next) return std::nullopt;
    // At exactly this time deliver's division yields the same millisecond, so the key is due then.
    return *next * kMillisecond;
}

void KeyFeed::enter(const KeyEvent& event, Keyboard& keyboard) {
    // A key that a recording could not write would make its replay differ without a word.
    const auto name = keyName(event.key);
    if (!name)
        throw UnnamedKey("a key without a name in key scripts was typed: " + excerpt(event.key));
    keyboard.type(event.key);
    if (!recording_) return;
    // Writes the key's own stamp, not the moment of delivery: stamped 6 and delivered at 8, it is
    // recorded at 6.
    recording_->record(std::to_string(event.millisecond) + " " + *name + "\n");
}

}  // namespace sk
