/*
 * Renders the speaker's tones to a WAV file as machine time advances: the synth listens to the
 * speaker, and each catch-up appends its new samples. Without an audio path synth_ stays null, and
 * the calls do nothing.
 */
#include "services/audio_out.h"

namespace sk {

AudioOut::AudioOut(Speaker& speaker, const std::optional<std::string>& audioPath,
                   SpeakerModel model)
    : speaker_(speaker) {
    if (!audioPath) return;
    wav_ = std::make_unique<WavFile>(*audioPath, ToneSynth::kSampleRate);
    synth_ = std::make_unique<ToneSynth>(model);
    speaker_.addListener(synth_.get());
}

AudioOut::~AudioOut() {
    stop();
}

void AudioOut::catchUp(MachineTime now) {
    if (!synth_) return;
    buffer_.clear();
    synth_->renderUntil(now, buffer_);
    try {
        wav_->append(buffer_);
    } catch (const OutputError&) {
        stop();
        throw;
    }
}

void AudioOut::finish(MachineTime now) {
    if (!synth_) return;
    catchUp(std::max(now, speaker_.busyUntil()));
    try {
        wav_->close();
    } catch (const OutputError&) {
        stop();
        throw;
    }
    stop();
}

void AudioOut::stop() {
    if (!synth_) return;
    // Unhooked first, as the speaker must not call a synth that is gone.
    speaker_.removeListener(synth_.get());
    synth_.reset();
    wav_.reset();
}

}  // namespace sk
