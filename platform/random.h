#pragma once

#include <cstdint>

namespace sk {

// The game's own random sequence: a 64-bit xorshift-multiply generator (xorshift64*), seeded by
// spreading the seed's bits with splitmix64. Each value takes the top 24 bits of one step, so it
// is exactly representable as a float in [0, 1). The same seed gives the same sequence anywhere.
class Random {
  public:
    Random() { seed(0.0f); }
    void seed(float seed);
    float next();
    // Where the sequence stands: the same state draws the same numbers from here on.
    std::uint64_t state() const { return state_; }

  private:
    std::uint64_t state_ = 0;
};

}  // namespace sk
