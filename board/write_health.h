#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace board {

// Whether the board's database takes writes, as its last write (or a failure to reach it) told.
// After a failure one caller at a time probes with a write while the others hear the last
// reason at once: runs are refused before they are verified for nothing.
class WriteHealth {
  public:
    void wrote();
    void failed(std::string reason);

    // Nothing when writes work, else why not. After a failure, `probe` (a write, which tells
    // wrote() or failed() itself) is tried first unless another caller is trying it.
    std::optional<std::string> check(const std::function<void()>& probe);

  private:
    std::mutex mutex_;
    std::optional<std::string> failure_;
    bool probing_ = false;
};

}  // namespace board
