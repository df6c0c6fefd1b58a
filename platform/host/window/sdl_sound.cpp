/*
 * Pushes the speaker's sound into SDL's audio queue from the caller's thread, without a callback.
 * Each catchUp renders a batch into samples_, lets deviceWanted open or close the device, and then
 * has queue() fit the batch to what the device still holds. A device_ of 0 means closed; the audio
 * subsystem, once started, stays up until the destructor.
 */
#include "platform/host/window/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "platform/host/shared/sound_queue.h"

namespace sk {

namespace {

// 512 samples at 48 kHz: the device asks for sound every 10.7 ms.
constexpr int kDeviceBufferSamples = 512;

// SDL copies what it queues, so the vector may go on return. SDL counts bytes: 480 samples are
// 960.
void queueSilence(SDL_AudioDeviceID device, int samples) {
    const std::vector<std::int16_t> silence(static_cast<std::size_t>(samples), 0);
    SDL_QueueAudio(device, silence.data(), static_cast<Uint32>(samples * sizeof(std::int16_t)));
}

}  // namespace

// volume_ must stay declared ahead of played_, whose constructor is handed it: members are built
// in the order of declaration.
SdlSound::SdlSound(Speaker& speaker, const SoundSettings& settings)
    : speaker_(speaker), volume_(settings.volume), played_(speaker, settings.speaker, volume_) {}

SdlSound::~SdlSound() {
    close();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (soundLeftOut_ > 0)
        std::cerr << "skordavane: " << soundLeftOut_
                  << " samples of sound were left out to keep the sound in time with the picture\n";
}

bool SdlSound::open() {
    if (!initialised_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    initialised_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = ToneSynth::kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kDeviceBufferSamples;
    SDL_AudioSpec obtained{};
    // SDL may change only the buffer's length here and converts the rest itself, so the length is
    // read back for planQueue.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) return false;
    deviceBuffer_ = obtained.samples;
    // SDL opens a device paused: without this call nothing would play. A device opened during a
    // pause stays held.
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    return true;
}

void SdlSound::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

bool SdlSound::deviceWanted(MachineTime now, bool sounding) {
    const bool drained = !device_ || SDL_GetQueuedAudioSize(device_) == 0;
    if (!demand_.wanted(now, sounding, drained)) {
        close();
        return false;
    }
    // After one failed open, unavailable_ stops both further tries and a second message.
    if (device_ || unavailable_) return device_ != 0;
    if (open()) return true;
    std::cerr << "skordavane: no sound device (" << SDL_GetError() << "); running silent\n";
    unavailable_ = true;
    return false;
}

void SdlSound::catchUp(MachineTime now) {
    samples_.clear();
    // Rendered even while the device is closed, so that the synthesis keeps up with machine time.
    played_.renderUntil(now, samples_);
    // The speaker may have fallen silent by `now` while the batch still carries the end of its
    // tone.
    const bool sounding = speaker_.busyUntil() > now ||
                          std::any_of(samples_.begin(), samples_.end(), [](auto s) { return s; });
    if (!deviceWanted(now, sounding) || samples_.empty()) return;
    queue();
}

// The new samples join the device's queue, kept near its planned length.
void SdlSound::queue() {
    const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t));
    const QueuePlan plan = planQueue(queued, static_cast<int>(samples_.size()), deviceBuffer_);
    if (plan.silenceFirst > 0) queueSilence(device_, plan.silenceFirst);
    // Samples are dropped from the front, the oldest first: of 800 with a dropFirst of 300, the
    // last 500 are queued. dropFirst must lie between 0 and the batch's size.
    soundLeftOut_ += std::count_if(samples_.begin(), samples_.begin() + plan.dropFirst,
                                   [](auto s) { return s != 0; });
    const std::size_t kept = samples_.size() - static_cast<std::size_t>(plan.dropFirst);
    SDL_QueueAudio(device_, samples_.data() + plan.dropFirst,
                   static_cast<Uint32>(kept * sizeof(std::int16_t)));
}

void SdlSound::setPaused(bool paused) {
    paused_ = paused;
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace sk
