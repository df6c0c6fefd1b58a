/*
 * Checks that VerifyQueue limits how many runs wait for its workers and passes each verdict or
 * exception back through a future.
 */
#include "board/verify_queue.h"

#include <gtest/gtest.h>

#include <latch>

namespace board {
namespace {

TEST(VerifyQueue, TurnsAwayRunsOnceItsQueueIsFullAndVerifiesTheRest) {
    // The latch and the counter come before the queue, whose workers refer to them, so they are
    // destroyed after it.
    std::latch release(1);
    std::atomic<int> started = 0;
    VerifyQueue queue(
        [&](const std::string& run) {
            ++started;
            release.wait();
            Verdict verdict;
            verdict.kind = Verdict::Kind::Verified;
            verdict.message = run;
            return verdict;
        },
        2, 3);
    std::vector<std::future<Verdict>> pending;
    // Two workers take two runs; three wait; the sixth finds no room.
    for (int i = 0; i < 2; ++i) pending.push_back(*queue.submit("run " + std::to_string(i)));
    while (started < 2) std::this_thread::yield();
    // Both workers are now held at the latch, so these three runs fill all the waiting places.
    for (int i = 2; i < 5; ++i) {
        auto future = queue.submit("run " + std::to_string(i));
        ASSERT_TRUE(future) << i;
        pending.push_back(std::move(*future));
    }
    EXPECT_FALSE(queue.submit("run 5"));
    // Must come before the get() calls, which would otherwise wait forever.
    release.count_down();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pending[static_cast<std::size_t>(i)].get().message, "run " + std::to_string(i));
    EXPECT_TRUE(queue.submit("run 6")) << "room again once the queue is drained";
}

TEST(VerifyQueue, AVerificationThatThrowsReachesItsCaller) {
    VerifyQueue queue([](const std::string&) -> Verdict { throw std::runtime_error("broken"); }, 1,
                      1);
    auto future = queue.submit("run");
    ASSERT_TRUE(future);
    // The exception is kept in the future and thrown again here, on the caller's thread.
    EXPECT_THROW(future->get(), std::runtime_error);
}

}  // namespace
}  // namespace board
