#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/shared/device_demand.h"
#include "platform/host/shared/played_sound.h"
#include "platform/host/shared/sound_settings.h"
#include "platform/machine_time.h"
#include "platform/speaker.h"

namespace sk {

// The speaker on the sound device: 48 kHz mono from the tone synthesis, queued from the
// machine's thread as machine time moves on, so that the sound follows the picture at a fixed,
// small delay (the device buffer and a 10 ms margin), through the chosen speaker and at the
// player's volume. The device is open only while there is sound to play (DeviceDemand), so
// that the start of the window and the quiet screens leave it alone. Without a device it runs
// silent and says so once. Sound the queue had to leave out to stay in time (a device that fell
// behind, a stall) is told at the end, counted in samples that are not silence.
class SdlSound {
  public:
    SdlSound(Speaker& speaker, const SoundSettings& settings);
    ~SdlSound();
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Sends the speaker's sound up to machine time `now` to the device.
    void catchUp(MachineTime now);
    // The sound up to `now` is left unheard: the machine ran ahead unseen.
    void skipTo(MachineTime now) { played_.skipUntil(now); }
    // Holds the device while the machine is paused, so that the sound goes on where it stopped.
    void setPaused(bool paused);
    // The player's volume, which the volume keys move.
    Volume& volume() { return volume_; }

  private:
    // Opens or closes the device as DeviceDemand asks; returns whether it is open.
    bool deviceWanted(MachineTime now, bool sounding);
    bool open();
    void close();
    void queue();

    Speaker& speaker_;
    std::uint32_t device_ = 0;
    bool initialised_ = false;  // the audio subsystem, kept from the first sound on
    bool unavailable_ = false;  // no device could be opened: silent for good
    bool paused_ = false;
    int deviceBuffer_ = 0;   // samples
    long soundLeftOut_ = 0;  // samples of sound, silence aside, that the queue left out
    Volume volume_;          // kept even without a device, so that the keys still answer
    PlayedSound played_;
    DeviceDemand demand_;
    std::vector<std::int16_t> samples_;
};

}  // namespace sk
