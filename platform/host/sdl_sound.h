#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/shared/played_sound.h"
#include "platform/host/shared/sound_settings.h"
#include "platform/machine_time.h"
#include "platform/speaker.h"

namespace sk {

// The speaker on the sound device: 48 kHz mono from the tone synthesis, queued from the
// machine's thread as machine time moves on, so that the sound follows the picture at a fixed,
// small delay (the device buffer and a 10 ms margin), through the chosen speaker and at the
// player's volume. Without a device it runs silent and says so once.
class SdlSound {
  public:
    SdlSound(Speaker& speaker, const SoundSettings& settings);
    ~SdlSound();
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Sends the speaker's sound up to machine time `now` to the device.
    void catchUp(MachineTime now);
    // Holds the device while the machine is paused, so that the sound goes on where it stopped.
    void setPaused(bool paused);
    // The player's volume, which the volume keys move.
    Volume& volume() { return volume_; }

  private:
    bool open();

    std::uint32_t device_ = 0;
    int deviceBuffer_ = 0;  // samples
    Volume volume_;         // kept even without a device, so that the keys still answer
    std::optional<PlayedSound> played_;
    std::vector<std::int16_t> samples_;
};

}  // namespace sk
