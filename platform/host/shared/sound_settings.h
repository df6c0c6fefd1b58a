#pragma once

#include "platform/host/shared/volume.h"
#include "platform/tone_synth.h"

namespace sk {

// What the player chooses about the sound: the speaker it comes out of (for the window and for
// --audio-out alike) and the volume the window plays it at. Neither changes the game.
struct SoundSettings {
    SpeakerModel speaker = SpeakerModel::Cone;
    int volume = Volume::kFull;
};

}  // namespace sk
