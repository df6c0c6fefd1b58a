#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/shared/volume.h"
#include "platform/machine_time.h"
#include "platform/speaker.h"
#include "platform/tone_synth.h"

namespace sk {

// The speaker's sound as a host plays it to the player: through the chosen speaker, at the
// player's volume (which the host may move meanwhile). It follows `speaker` while it lives.
class PlayedSound {
  public:
    PlayedSound(Speaker& speaker, SpeakerModel model, const Volume& volume);
    ~PlayedSound();
    PlayedSound(const PlayedSound&) = delete;
    PlayedSound& operator=(const PlayedSound&) = delete;

    // Appends the samples up to machine time `now`, at the volume.
    void renderUntil(MachineTime now, std::vector<std::int16_t>& out);
    // Renders up to machine time `now` unheard: the sound of time the player skipped.
    void skipUntil(MachineTime now);

  private:
    Speaker& speaker_;
    ToneSynth synth_;
    const Volume& volume_;
};

}  // namespace sk
