#include "board/rate_limit.h"

#include <algorithm>
#include <iterator>

namespace board {

namespace {

// Beyond this many addresses, those whose buckets are full again are forgotten, so that many
// addresses cannot fill the board's memory.
constexpr std::size_t kAddressesKept = 100000;

}  // namespace

bool RateLimit::allow(const std::string& address, Clock::time_point now) {
    if (perMinute_ <= 0) return true;
    std::lock_guard lock(mutex_);
    auto refill = [&](Bucket& bucket) {
        std::chrono::duration<double, std::ratio<60>> minutes = now - bucket.filled;
        bucket.tokens = std::min(perMinute_, bucket.tokens + minutes.count() * perMinute_);
        bucket.filled = now;
    };
    if (buckets_.size() >= kAddressesKept) {
        for (auto item = buckets_.begin(); item != buckets_.end();) {
            refill(item->second);
            item = item->second.tokens >= perMinute_ ? buckets_.erase(item) : std::next(item);
        }
    }
    auto [place, isNew] = buckets_.try_emplace(address, Bucket{perMinute_, now});
    Bucket& bucket = place->second;
    if (!isNew) refill(bucket);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

}  // namespace board
