/*
 * Checks a queue that hands runs to a fixed number of workers and gives each caller a future for
 * its Verdict. submit() returns an empty result when no place is left to wait; otherwise the
 * future brings back the verdict or the exception of the verification. A claim check given with a
 * run travels with it to the worker.
 */
#include "board/verify_queue.h"

#include <gtest/gtest.h>

#include <latch>

namespace board {
namespace {

TEST(VerifyQueue, TurnsAwayRunsOnceItsQueueIsFullAndVerifiesTheRest) {
    // The latch holds the workers inside their verification so that the queue can fill. Both
    // locals are declared before the queue, and so outlive it, because the workers use them by
    // reference.
    std::latch release(1);
    std::atomic<int> started = 0;
    VerifyQueue queue(
        [&](const std::string& run, const ClaimCheck&) {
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
    // Reached only once both workers have taken a run. Earlier, runs 0 and 1 could still hold
    // places among the three, and one of these would be turned away.
    for (int i = 2; i < 5; ++i) {
        auto future = queue.submit("run " + std::to_string(i));
        ASSERT_TRUE(future) << i;
        pending.push_back(std::move(*future));
    }
    EXPECT_FALSE(queue.submit("run 5"));
    // Must come before the get() calls, which would otherwise wait for workers that are themselves
    // waiting.
    release.count_down();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pending[static_cast<std::size_t>(i)].get().message, "run " + std::to_string(i));
    EXPECT_TRUE(queue.submit("run 6")) << "room again once the queue is drained";
}

TEST(VerifyQueue, AVerificationThatThrowsReachesItsCaller) {
    // The lambda has to name its return type: a body that only throws would be deduced as void.
    VerifyQueue queue([](const std::string&,
                         const ClaimCheck&) -> Verdict { throw std::runtime_error("broken"); },
                      1, 1);
    auto future = queue.submit("run");
    ASSERT_TRUE(future);
    EXPECT_THROW(future->get(), std::runtime_error);
}

// Each run's sender is asked about its own claim, in the worker that replays it.
TEST(VerifyQueue, EachRunsClaimCheckReachesItsVerification) {
    VerifyQueue queue(
        [](const std::string& run, const ClaimCheck& mayReplay) {
            Verdict verdict;
            verdict.retryAfterSeconds =
                mayReplay(static_cast<std::int64_t>(run.size())).value_or(0);
            return verdict;
        },
        2, 4);
    // The result tells both sender and claim: sender 1 with the 3 letters of "abc" gives 103,
    // sender 2 with 5 letters gives 205. Swapped checks would give 203 and 105. The sender is
    // captured by value because the parameter is gone once charged() returns.
    auto charged = [](int sender) {
        return [sender](std::int64_t claimedMs) {
            return std::optional<int>(sender * 100 + static_cast<int>(claimedMs));
        };
    };
    auto first = queue.submit("abc", charged(1));
    auto second = queue.submit("abcde", charged(2));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->get().retryAfterSeconds, 103);
    EXPECT_EQ(second->get().retryAfterSeconds, 205);
}

}  // namespace
}  // namespace board
