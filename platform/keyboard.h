#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace sk {

// The type-ahead buffer: keys wait here in order until the game reads them.
class Keyboard {
  public:
    // The PC's buffer holds fifteen keys; keys typed into a full buffer are lost.
    static constexpr std::size_t kCapacity = 15;

    // Adds a key: one character, or character 0 and a scan-code character for an extended key.
    void type(std::string key);
    // Removes and returns the oldest key, or the empty string when none is waiting.
    std::string take();
    bool empty() const { return queue_.empty(); }
    std::size_t size() const { return queue_.size(); }

  private:
    std::deque<std::string> queue_;
};

}  // namespace sk
