#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine_time.h"
#include "platform/speaker.h"
#include "platform/tone_synth.h"
#include "services/wav_file.h"

namespace sk {

// What a session writes beside the game: the speaker's sound as a WAV file.
class AudioOut {
  public:
    // Opens the audio file and follows the speaker, heard through `model` at full level; throws
    // std::runtime_error when unwritable.
    AudioOut(Speaker& speaker, const std::optional<std::string>& audioPath, SpeakerModel model);
    ~AudioOut();

    // Writes the sound up to `now` (called now and then, so the file grows as the game goes).
    // Throws OutputError when it cannot be written: the sound stops there, and the file is left
    // as far as it was written.
    void catchUp(MachineTime now);
    // Writes the rest of the sound and completes the file; throws OutputError as catchUp does.
    void finish(MachineTime now);

  private:
    // No more sound goes to the file.
    void stop();

    Speaker& speaker_;
    std::unique_ptr<ToneSynth> synth_;
    std::unique_ptr<WavFile> wav_;
    std::vector<std::int16_t> buffer_;
};

}  // namespace sk
