/*
 * Checks a limiter that keeps a bucket of runs for each client, refilled as time goes by. The
 * tests hand allow its time from a fixed start, so minutes pass without waiting; only the test of
 * a limit of zero lets it take its own.
 */
#include "board/rate_limit.h"

#include <gtest/gtest.h>

#include "board/client_address.h"

namespace board {
namespace {

using namespace std::chrono_literals;

TEST(RateLimit, AllowsABurstThenOneMoreAsTheMinuteGoesBy) {
    RateLimit rate(3);
    auto start = RateLimit::Clock::time_point{} + 1h;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rate.allow("192.0.2.1", start)) << i;
    EXPECT_FALSE(rate.allow("192.0.2.1", start));
    EXPECT_TRUE(rate.allow("192.0.2.2", start)) << "another address has its own bucket";
    // Three a minute is one run in 20 s: 19 s bring 0.95 of a run, 21 s bring 1.05, and the 0.05
    // left after that one is 0.1 at 22 s.
    EXPECT_FALSE(rate.allow("192.0.2.1", start + 19s));
    EXPECT_TRUE(rate.allow("192.0.2.1", start + 21s));
    EXPECT_FALSE(rate.allow("192.0.2.1", start + 22s));
}

TEST(RateLimit, ZeroTurnsItOff) {
    RateLimit rate(0);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(rate.allow("192.0.2.1"));
}

TEST(RateLimit, LessThanOneAMinuteAllowsOneRunEachTimeItComesRound) {
    const struct {
        double perMinute;
        std::chrono::seconds interval;
    } cases[] = {{0.5, 120s}, {0.1, 600s}, {1, 60s}};
    for (const auto& row : cases) {
        RateLimit rate(row.perMinute);
        auto start = RateLimit::Clock::time_point{} + 1h;
        EXPECT_TRUE(rate.allow("192.0.2.1", start)) << row.perMinute << ": the first run";
        EXPECT_FALSE(rate.allow("192.0.2.1", start + 1s)) << row.perMinute;
        // At 0.5 a minute, 118 s bring 118/120 of a run. The refused tries cost nothing, or the
        // one at the full interval would fail too.
        EXPECT_FALSE(rate.allow("192.0.2.1", start + row.interval - 2s)) << row.perMinute;
        EXPECT_TRUE(rate.allow("192.0.2.1", start + row.interval)) << row.perMinute;
        EXPECT_EQ(rate.wait(), row.interval) << row.perMinute;
    }
}

TEST(RateLimit, CountsTheAddressesOfOneSlash64AsOneClient) {
    RateLimit rate(1);
    auto now = RateLimit::Clock::time_point{} + 1h;
    EXPECT_TRUE(rate.allow(clientOf("2001:db8:1:2::1"), now));
    EXPECT_FALSE(rate.allow(clientOf("2001:db8:1:2::2"), now));
    EXPECT_FALSE(rate.allow(clientOf("2001:db8:1:2:ffff::1"), now));
    EXPECT_TRUE(rate.allow(clientOf("2001:db8:1:3::1"), now)) << "the next /64 is another client";
}

TEST(RateLimit, ForgetsClientsAtMostOnceInABucketsFillTimeHoweverManyCall) {
    RateLimit rate(1);
    auto start = RateLimit::Clock::time_point{} + 1h;
    // Past 100,000 clients the table is swept; every bucket is still empty, so it stays large.
    for (int i = 0; i < 150000; ++i) rate.allow("client " + std::to_string(i), start);
    EXPECT_EQ(rate.sweeps(), 1u) << "swept once, not on every call past its size";
    for (int i = 0; i < 1000; ++i) rate.allow("late " + std::to_string(i), start + 59s);
    EXPECT_EQ(rate.sweeps(), 1u);
    // A minute on, the table is swept again: the late clients, whose buckets are not full yet,
    // are kept with what they spent.
    EXPECT_TRUE(rate.allow("client 0", start + 60s));
    EXPECT_EQ(rate.sweeps(), 2u);
    // Its run was spent at 59 s and one second has brought back 1/60. Had the sweep dropped it, it
    // would start again with a full bucket and be allowed.
    EXPECT_FALSE(rate.allow("late 0", start + 60s));
}

}  // namespace
}  // namespace board
