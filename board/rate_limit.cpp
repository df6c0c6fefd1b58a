#include "board/rate_limit.h"

#include <algorithm>
#include <iterator>

namespace board {

namespace {

// Beyond this many clients, those whose buckets are full again are forgotten, so that many
// clients cannot fill the board's memory. Forgetting goes through the whole table, so it is done
// at most once in a bucket's fill time: by then every client not heard from is full again.
constexpr std::size_t kClientsKept = 100000;

using Minutes = std::chrono::duration<double, std::ratio<60>>;

}  // namespace

RateLimit::RateLimit(double perMinute)
    : perMinute_(perMinute),
      burst_(std::max(1.0, perMinute)),
      fillTime_(perMinute > 0 ? std::chrono::ceil<Clock::duration>(Minutes(burst_ / perMinute))
                              : Clock::duration::zero()) {}

void RateLimit::refill(Bucket& bucket, Clock::time_point now) const {
    Minutes minutes = now - bucket.filled;
    bucket.tokens = std::min(burst_, bucket.tokens + minutes.count() * perMinute_);
    bucket.filled = now;
}

void RateLimit::forgetFullBuckets(Clock::time_point now) {
    if (buckets_.size() < kClientsKept || now < nextSweep_) return;
    for (auto item = buckets_.begin(); item != buckets_.end();) {
        refill(item->second, now);
        item = item->second.tokens >= burst_ ? buckets_.erase(item) : std::next(item);
    }
    nextSweep_ = now + fillTime_;
    ++sweeps_;
}

bool RateLimit::allow(const std::string& client, Clock::time_point now) {
    if (perMinute_ <= 0) return true;
    std::lock_guard lock(mutex_);
    forgetFullBuckets(now);
    auto [place, isNew] = buckets_.try_emplace(client, Bucket{burst_, now});
    Bucket& bucket = place->second;
    if (!isNew) refill(bucket, now);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

std::chrono::seconds RateLimit::wait() const {
    if (perMinute_ <= 0) return std::chrono::seconds::zero();
    return std::chrono::ceil<std::chrono::seconds>(Minutes(1 / perMinute_));
}

std::size_t RateLimit::sweeps() const {
    std::lock_guard lock(mutex_);
    return sweeps_;
}

}  // namespace board
