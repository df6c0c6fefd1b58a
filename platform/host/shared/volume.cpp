/*
 * Keeps a level between silence and full, and turns it into a gain applied to samples in place.
 */
#include "platform/host/shared/volume.h"

#include <algorithm>
#include <cmath>

namespace sk {

Volume::Volume(int level) : level_(std::clamp(level, kSilent, kFull)) {}

void Volume::down() {
    level_ = std::max(kSilent, level_ - kStep);
}

void Volume::up() {
    level_ = std::min(kFull, level_ + kStep);
}

void Volume::apply(std::span<std::int16_t> samples) const {
    if (level_ == kFull) return;
    const double share = static_cast<double>(level_) / kFull;
    // Level 50 gives 0.25, so a sample of 1000 becomes 250; a gain of at most 1 cannot overflow 16
    // bits.
    const double gain = share * share;
    for (std::int16_t& sample : samples) {
        sample = static_cast<std::int16_t>(std::lround(sample * gain));
    }
}

std::string Volume::label() const {
    return "volume " + std::to_string(level_) + "%";
}

}  // namespace sk
