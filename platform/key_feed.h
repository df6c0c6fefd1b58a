#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/machine_time.h"
#include "services/output_file.h"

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

    // Starts a recording; throws std::runtime_error when the file cannot be created, and
    // OutputError (then and for each key) when it cannot be written.
    void recordTo(const std::string& path, int clockSeconds);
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
    std::optional<OutputFile> recording_;
};

}  // namespace sk
