#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

// So many submissions a minute from one client (an address, an IPv6 /64: see clientOf), with a
// burst of as many, and never fewer than one; 0 turns it off.
class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimit(double perMinute);

    // Whether one more submission from `client` is allowed now (and counts it if so).
    bool allow(const std::string& client, Clock::time_point now = Clock::now());

    // The longest a refused client waits for its next submission.
    std::chrono::seconds wait() const;

    // How many times the table of clients has been swept (for the board's tests).
    std::size_t sweeps() const;

  private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point filled;
    };
    void refill(Bucket& bucket, Clock::time_point now) const;
    void forgetFullBuckets(Clock::time_point now);

    double perMinute_;
    double burst_;
    // How long an empty bucket takes to fill: a client unheard of that long is forgotten.
    Clock::duration fillTime_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point nextSweep_;
    std::size_t sweeps_ = 0;
};

}  // namespace board
