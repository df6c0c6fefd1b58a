#include "board/claim_budget.h"

#include <algorithm>
#include <cmath>

namespace board {

namespace {

// Beyond this many senders, those who owe nothing are forgotten, so that many addresses cannot
// fill the board's memory.
constexpr std::size_t kSendersKept = 100000;

}  // namespace

ClaimBudget::ClaimBudget(std::int64_t machineMsPerMinute)
    : perMinute_(static_cast<double>(machineMsPerMinute)) {}

double ClaimBudget::paidDown(const Owed& owed, Clock::time_point now) const {
    std::chrono::duration<double, std::ratio<60>> minutes = now - owed.since;
    return std::max(0.0, owed.machineMs - std::max(0.0, minutes.count()) * perMinute_);
}

ClaimBudget::Charge ClaimBudget::charge(const std::string& sender, std::int64_t claimedMs,
                                        Clock::time_point now) {
    if (perMinute_ <= 0) return {};
    std::lock_guard lock(mutex_);
    if (owed_.size() >= kSendersKept) {
        std::erase_if(owed_, [&](const auto& item) { return paidDown(item.second, now) == 0; });
    }
    Owed& owed = owed_[sender];
    const double owedNow = paidDown(owed, now);
    const double claim = static_cast<double>(std::max<std::int64_t>(0, claimedMs));
    // The most the sender may owe already for this claim to fit within a minute's budget.
    const double room = perMinute_ - std::min(claim, perMinute_);
    if (owedNow > room) {
        const double seconds = (owedNow - room) / perMinute_ * 60;
        return {false, std::chrono::seconds(std::max<std::int64_t>(
                           1, static_cast<std::int64_t>(std::ceil(seconds))))};
    }
    owed = {owedNow + claim, now};
    return {};
}

}  // namespace board
