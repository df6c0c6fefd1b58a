#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/shared/played_sound.h"
#include "platform/host/shared/sound_settings.h"
#include "platform/host/shared/volume.h"
#include "platform/machine_time.h"
#include "platform/speaker.h"

namespace sk {

// The speaker through the page's Web Audio: 48 kHz mono from the tone synthesis, queued in
// small pieces as machine time moves on, so that the sound follows the picture at a fixed, small
// delay, through the chosen speaker and at the player's volume. Browsers start sound only after
// a key or a touch; until then it is left out.
class WebSound {
  public:
    WebSound(Speaker& speaker, const SoundSettings& settings);

    // Sends the speaker's sound up to machine time `now` to the page.
    void catchUp(MachineTime now);
    // The sound up to `now` is left unheard: the machine ran ahead unseen.
    void skipTo(MachineTime now) { played_.skipUntil(now); }
    // Holds the page's sound while the machine is halted, so that it goes on where it stopped.
    void setPaused(bool paused);
    // The player's volume, which the volume keys move.
    Volume& volume() { return volume_; }
    // Whether the sound sent last was silence.
    bool silent() const { return silent_; }

  private:
    Volume volume_;
    PlayedSound played_;
    std::vector<std::int16_t> samples_;
    bool silent_ = true;
};

}  // namespace sk
