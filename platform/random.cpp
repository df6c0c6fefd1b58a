#include "platform/random.h"

#include <cstring>

namespace sk {

void Random::seed(float seed) {
    std::uint32_t seedBits = 0;  // the float's own bits, so every seed value gives its own run
    std::memcpy(&seedBits, &seed, sizeof seedBits);
    std::uint64_t z = seedBits + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state_ = (z ^ (z >> 31)) | 1;  // xorshift needs a state other than 0
}

float Random::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t value = state_ * 0x2545F4914F6CDD1Dull;
    return static_cast<float>(value >> 40) * (1.0f / 16777216.0f);
}

}  // namespace sk
