/*
 * Checks the limit kept for each address; the first test hands in its own times, so it never
 * waits.
 */
#include "board/rate_limit.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using namespace std::chrono_literals;

TEST(RateLimit, AllowsABurstThenOneMoreAsTheMinuteGoesBy) {
    RateLimit rate(3);
    auto start = RateLimit::Clock::time_point{} + 1h;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rate.allow("192.0.2.1", start)) << i;
    EXPECT_FALSE(rate.allow("192.0.2.1", start));
    EXPECT_TRUE(rate.allow("192.0.2.2", start)) << "another address has its own bucket";
    // Three a minute is one every 20 s: 19 s is too soon, 21 s allows one, and the little left
    // over isn't enough at 22 s.
    EXPECT_FALSE(rate.allow("192.0.2.1", start + 19s));
    EXPECT_TRUE(rate.allow("192.0.2.1", start + 21s));
    EXPECT_FALSE(rate.allow("192.0.2.1", start + 22s));
}

TEST(RateLimit, ZeroTurnsItOff) {
    RateLimit rate(0);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(rate.allow("192.0.2.1"));
}

}  // namespace
}  // namespace board
