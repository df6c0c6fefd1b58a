#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/machine_time.h"
#include "platform/session_services.h"

namespace sk {

// A host delivered a key that key scripts have no name for: a fault of the host, never skipped.
class UnnamedKey : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Brings keys into the keyboard queue at the first whole millisecond at or after their time,
// whether they come from a key script or from the window, and writes each one to the recording
// at that millisecond, so that a recording replays bit for bit.
class KeyFeed {
  public:
    explicit KeyFeed(std::vector<KeyEvent> scripted = {});

    // Records the run through `services` from now on, starting with the clock: each key as it
    // enters the keyboard.
    void recordTo(SessionServices& services, int clockSeconds);
    // A key the player typed at machine time `now`.
    void typed(const std::string& key, MachineTime now);
    // Moves every key that is due by `now` into the keyboard.
    void deliver(MachineTime now, Keyboard& keyboard);
    // Machine time of the next key still to come, if any.
    std::optional<MachineTime> nextKeyTime() const;
    // Machine time of the last scripted key (0 for an empty script).
    MachineTime lastScriptedTime() const { return lastScripted_; }
    bool hasScriptedKeys() const { return !scripted_.empty(); }

  private:
    void enter(const KeyEvent& event, Keyboard& keyboard);

    std::vector<KeyEvent> scripted_;
    std::size_t nextScripted_ = 0;
    std::vector<KeyEvent> typed_;
    MachineTime lastScripted_ = 0;
    SessionServices* recording_ = nullptr;
};

}  // namespace sk
