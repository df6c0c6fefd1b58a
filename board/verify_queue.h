#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/verifier.h"

namespace board {

// Runs waiting for a verification, and the workers that verify them: at most `capacity` wait,
// and a run that finds the queue full is turned away at once (the board answers 503).
class VerifyQueue {
  public:
    using Verify = std::function<Verdict(const std::string&, const ClaimCheck&)>;

    VerifyQueue(Verify verify, std::size_t workers, std::size_t capacity);
    ~VerifyQueue();
    VerifyQueue(const VerifyQueue&) = delete;
    VerifyQueue& operator=(const VerifyQueue&) = delete;

    // The verdict to come, or nothing when the queue is full; `mayReplay` is asked what the run
    // claims as its replay begins.
    std::optional<std::future<Verdict>> submit(std::string runText, ClaimCheck mayReplay = {});

  private:
    struct Job {
        std::string runText;
        ClaimCheck mayReplay;
        std::promise<Verdict> verdict;
    };
    void work();

    Verify verify_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace board
