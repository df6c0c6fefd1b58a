#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine_time.h"
#include "platform/speaker.h"
#include "platform/tone_synth.h"

namespace sk {

// The speaker on the sound device: 48 kHz mono from the tone synthesis, queued from the
// machine's thread as machine time moves on, so that the sound follows the picture at a fixed,
// small delay (the device buffer and a 10 ms margin). Without a device it runs silent and says
// so once.
class SdlSound {
  public:
    explicit SdlSound(Speaker& speaker);
    ~SdlSound();
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Sends the speaker's sound up to machine time `now` to the device.
    void catchUp(MachineTime now);
    // Holds the device while the machine is paused, so that the sound goes on where it stopped.
    void setPaused(bool paused);

  private:
    bool open();

    Speaker& speaker_;
    std::uint32_t device_ = 0;
    int deviceBuffer_ = 0;  // samples
    ToneSynth synth_;
    std::vector<std::int16_t> samples_;
};

}  // namespace sk
