/*
 * Keeps a synth listening to the speaker from construction to destruction, and scales what it
 * renders by the volume held at that moment.
 */
#include "platform/host/shared/played_sound.h"

namespace sk {

PlayedSound::PlayedSound(Speaker& speaker, SpeakerModel model, const Volume& volume)
    : speaker_(speaker), synth_(model), volume_(volume) {
    speaker_.addListener(&synth_);
}

PlayedSound::~PlayedSound() {
    speaker_.removeListener(&synth_);
}

void PlayedSound::renderUntil(MachineTime now, std::vector<std::int16_t>& out) {
    // Samples already in `out` must not be scaled again, so only the tail added here is.
    const std::size_t first = out.size();
    synth_.renderUntil(now, out);
    volume_.apply(std::span(out).subspan(first));
}

void PlayedSound::skipUntil(MachineTime now) {
    std::vector<std::int16_t> unheard;
    renderUntil(now, unheard);
}

}  // namespace sk
