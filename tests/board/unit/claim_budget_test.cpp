/*
 * Checks a budget that limits how much claimed time a sender may submit. What is taken becomes a
 * debt that shrinks as time passes, at one full budget a minute, and a refusal tells how long to
 * wait. The tests pass the time in with each call, so nothing sleeps and the bounds are exact.
 */
#include "board/claim_budget.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using namespace std::chrono_literals;

// Claims and budgets are counted in milliseconds.
constexpr std::int64_t kHour = 3600 * 1000;

// The budget's own clock, moved by the test.
const ClaimBudget::Clock::time_point kStart = ClaimBudget::Clock::time_point{} + 1h;

TEST(ClaimBudget, TakesAMinutesWorthOfClaimsThenWhatTheMinutePaysOff) {
    ClaimBudget budget(6 * kHour);
    EXPECT_TRUE(budget.charge("192.0.2.1", 4 * kHour, kStart).taken);
    EXPECT_TRUE(budget.charge("192.0.2.1", 2 * kHour, kStart).taken);
    // Six hours are owed, and ten seconds pay off one. Three more fit once the debt is down to
    // three, after 30 seconds.
    ClaimBudget::Charge refused = budget.charge("192.0.2.1", 3 * kHour, kStart);
    EXPECT_FALSE(refused.taken);
    EXPECT_EQ(refused.wait, 30s) << "three hours of room come back in half a minute";
    EXPECT_TRUE(budget.charge("192.0.2.2", 6 * kHour, kStart).taken)
        << "another sender has a budget of its own";
    EXPECT_FALSE(budget.charge("192.0.2.1", 3 * kHour, kStart + 29s).taken);
    EXPECT_TRUE(budget.charge("192.0.2.1", 3 * kHour, kStart + 30s).taken);
    EXPECT_FALSE(budget.charge("192.0.2.1", 1000, kStart + 30s).taken);
    EXPECT_TRUE(budget.charge("192.0.2.1", 1000, kStart + 31s).taken);
}

TEST(ClaimBudget, ARefusedClaimCostsNothing) {
    ClaimBudget budget(6 * kHour);
    EXPECT_TRUE(budget.charge("192.0.2.1", 6 * kHour, kStart).taken);
    // Five seconds pay off only half an hour, too little for one hour; at ten seconds it just
    // fits.
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(budget.charge("192.0.2.1", kHour, kStart + 5s).taken);
    EXPECT_TRUE(budget.charge("192.0.2.1", kHour, kStart + 10s).taken)
        << "the refused claims were not charged";
}

// A claim over a minute's budget is not refused for ever: it waits until the sender owes
// nothing, and then the sender owes all of it.
TEST(ClaimBudget, AClaimOverAMinutesBudgetWaitsUntilNothingIsOwed) {
    ClaimBudget budget(kHour);
    EXPECT_TRUE(budget.charge("192.0.2.1", 1000, kStart).taken);
    // The one second owed is paid in about 17 ms, yet the wait told is a whole second.
    ClaimBudget::Charge refused = budget.charge("192.0.2.1", 6 * kHour, kStart);
    EXPECT_FALSE(refused.taken);
    EXPECT_EQ(refused.wait, 1s);
    EXPECT_TRUE(budget.charge("192.0.2.1", 6 * kHour, kStart + 1s).taken);
    // Six hours are owed from second 1, at an hour a minute. Five minutes later exactly one hour
    // is left, the whole budget, so a small claim needs a moment more.
    EXPECT_FALSE(budget.charge("192.0.2.1", 1000, kStart + 5min).taken);
    EXPECT_TRUE(budget.charge("192.0.2.1", 1000, kStart + 1s + 5min + 1s).taken);
}

TEST(ClaimBudget, ZeroTurnsItOff) {
    ClaimBudget budget(0);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(budget.charge("192.0.2.1", 6 * kHour, kStart).taken);
}

}  // namespace
}  // namespace board
