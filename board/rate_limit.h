#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

// So many submissions a minute from one address, with a burst of as many; 0 turns it off.
class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimit(double perMinute) : perMinute_(perMinute) {}

    // Whether one more submission from `address` is allowed now (and counts it if so).
    bool allow(const std::string& address, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point filled;
    };
    double perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace board
