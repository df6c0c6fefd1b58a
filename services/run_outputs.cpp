/*
 * Records the speaker's sound to a WAV file when an audio path is given: the synth listens to the
 * speaker, and catchUp appends what it renders up to the given time.
 */
#include "services/run_outputs.h"

namespace sk {

RunOutputs::RunOutputs(Speaker& speaker, const std::optional<std::string>& audioPath,
                       SpeakerModel model)
    : speaker_(speaker) {
    if (!audioPath) return;
    wav_ = std::make_unique<WavFile>(*audioPath, ToneSynth::kSampleRate);
    synth_ = std::make_unique<ToneSynth>(model);
    speaker_.addListener(synth_.get());
}

RunOutputs::~RunOutputs() {
    if (synth_) speaker_.removeListener(synth_.get());
}

void RunOutputs::catchUp(MachineTime now) {
    if (!synth_) return;
    buffer_.clear();
    synth_->renderUntil(now, buffer_);
    wav_->append(buffer_);
}

void RunOutputs::finish(MachineTime now) {
    if (!synth_) return;
    // Rendering runs on to busyUntil() when that is later than `now`.
    catchUp(std::max(now, speaker_.busyUntil()));
    wav_->close();
}

}  // namespace sk
