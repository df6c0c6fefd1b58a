#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

// The machine time that the runs of one sender may claim: so much a minute, and at most a
// minute's worth at once. Each run is charged what it says it lasts before it is replayed, and a
// replay never goes past that, so a run that lies about its length costs its sender what an
// honest one of that length costs. A budget of 0 turns it off.
class ClaimBudget {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ClaimBudget(std::int64_t machineMsPerMinute);

    struct Charge {
        bool taken = true;
        std::chrono::seconds wait{0};  // when not taken: until there is room for the claim
    };
    // Charges `claimedMs` to `sender` (an address, as the caller keys it) if what it claimed
    // lately leaves room; otherwise charges nothing. A claim larger than a minute's budget is
    // taken once the sender owes nothing, and then owes it all.
    Charge charge(const std::string& sender, std::int64_t claimedMs,
                  Clock::time_point now = Clock::now());

  private:
    struct Owed {
        double machineMs = 0;
        Clock::time_point since;
    };
    // What `owed` comes to at `now`, the budget having paid it off since.
    double paidDown(const Owed& owed, Clock::time_point now) const;

    double perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Owed> owed_;
};

}  // namespace board
