/*
 * Keeps the last write's failure reason and lets one caller at a time probe for recovery.
 */
#include "board/write_health.h"

namespace board {

void WriteHealth::wrote() {
    std::lock_guard lock(mutex_);
    failure_.reset();
}

void WriteHealth::failed(std::string reason) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(reason);
}

std::optional<std::string> WriteHealth::check(const std::function<void()>& probe) {
    {
        std::lock_guard lock(mutex_);
        if (!failure_ || probing_) return failure_;
        probing_ = true;
    }
    // The next caller may probe again, however this probe ends.
    struct ProbeDone {
        WriteHealth& health;
        ~ProbeDone() {
            std::lock_guard lock(health.mutex_);
            health.probing_ = false;
        }
    } done{*this};
    // Runs unlocked, since the probe calls wrote() or failed(), which lock mutex_ themselves.
    probe();
    // Declared after done, so it unlocks before ~ProbeDone locks mutex_ again.
    std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace board
