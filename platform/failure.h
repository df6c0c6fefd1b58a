#pragma once

#include <stdexcept>
#include <string>

namespace sk {

// A failing machine service: the program shows the message and ends with exit code 1.
class MachineFailure : public std::runtime_error {
  public:
    explicit MachineFailure(const std::string& message)
        : std::runtime_error(message), shown_(message) {}
    // `shown` is the PC's own message, which the failure screen shows; standard error has it
    // followed by `detail`.
    MachineFailure(const std::string& shown, const std::string& detail)
        : std::runtime_error(shown + ": " + detail), shown_(shown) {}

    // What the failure screen shows.
    const std::string& shown() const { return shown_; }

  private:
    std::string shown_;
};

// The messages that the game's operations can meet.
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kInputPastEndOfFile = "Input past end of file";

// The run ends as if the computer were switched off: nothing is saved.
struct PowerOff {};

}  // namespace sk
