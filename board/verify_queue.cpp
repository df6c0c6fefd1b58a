/*
 * Hands runs from submitting threads to a fixed set of worker threads through a bounded queue;
 * each verdict or exception comes back through the job's future.
 */
#include "board/verify_queue.h"

namespace board {

VerifyQueue::VerifyQueue(Verify verify, std::size_t workers, std::size_t capacity)
    : verify_(std::move(verify)), capacity_(capacity) {
    // A worker may run at once, so workers_ must stay declared last, after the state that work()
    // uses.
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

VerifyQueue::~VerifyQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

std::optional<std::future<Verdict>> VerifyQueue::submit(std::string runText, ClaimCheck mayReplay) {
    std::lock_guard lock(mutex_);
    if (jobs_.size() >= capacity_ || stopping_) return std::nullopt;
    jobs_.push_back({std::move(runText), std::move(mayReplay), {}});
    auto future = jobs_.back().verdict.get_future();
    ready_.notify_one();
    return future;
}

void VerifyQueue::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Stopping alone does not end a worker: jobs already queued are still verified, so the
            // destructor's join waits for them.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job.verdict.set_value(verify_(job.runText, job.mayReplay));
        } catch (...) {
            job.verdict.set_exception(std::current_exception());
        }
    }
}

}  // namespace board
