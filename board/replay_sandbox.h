#pragma once

#include <linux/filter.h>

#include <vector>

namespace board {

// What keeps a replay from touching anything: it reads, computes and writes to the pipes it was
// given, and cannot make, change or remove a file, open one for writing, open a socket or reach
// into the board's memory. Built once in the board, before its first fork; the child enters it
// between fork and exec with calls that allocate nothing.
class ReplaySandbox {
  public:
    // The board's one sandbox, built at the first call (throws when it cannot be built).
    static const ReplaySandbox& get();

    // In the child, after fork: no new privileges, the Landlock ruleset where the kernel has
    // Landlock, then the seccomp filter. False when any of them failed: the child must not run.
    bool enter() const noexcept;

    // The Landlock ABI the sandbox holds to, 0 where the kernel has none (the filter alone).
    int landlockAbi() const { return landlockAbi_; }

    ReplaySandbox(const ReplaySandbox&) = delete;
    ReplaySandbox& operator=(const ReplaySandbox&) = delete;

  private:
    ReplaySandbox();
    ~ReplaySandbox();

    std::vector<sock_filter> filter_;
    sock_fprog program_{};
    int landlockAbi_ = 0;
    int ruleset_ = -1;  // the Landlock ruleset, -1 without Landlock
};

}  // namespace board
