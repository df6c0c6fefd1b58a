/*
 * Renders the speaker's sound up to a given machine time and pushes it to an SDL audio device
 * through SDL's queue. The constructor builds the renderer only once the device is open, so a
 * nonzero device_ means played_ is set, and catchUp() relies on that. If opening fails, catchUp()
 * and setPaused() do nothing.
 */
#include "platform/host/sdl_sound.h"

#include <SDL.h>

#include <iostream>

#include "platform/host/shared/sound_queue.h"

namespace sk {

namespace {

// 512 samples at 48 kHz: the device asks for sound every 10.7 ms.
constexpr int kDeviceBufferSamples = 512;

void queueSilence(SDL_AudioDeviceID device, int samples) {
    const std::vector<std::int16_t> silence(static_cast<std::size_t>(samples), 0);
    SDL_QueueAudio(device, silence.data(), static_cast<Uint32>(samples * sizeof(std::int16_t)));
}

}  // namespace

SdlSound::SdlSound(Speaker& speaker, const SoundSettings& settings) : volume_(settings.volume) {
    if (!open()) {
        std::cerr << "skordavane: no sound device (" << SDL_GetError() << "); running silent\n";
        return;
    }
    played_.emplace(speaker, settings.speaker, volume_);
    SDL_PauseAudioDevice(device_, 0);
}

SdlSound::~SdlSound() {
    if (!device_) return;
    played_.reset();
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSound::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // The callback stays null, which puts the device in queue mode; SDL_QueueAudio fails on a
    // device that has one.
    SDL_AudioSpec wanted{};
    wanted.freq = ToneSynth::kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kDeviceBufferSamples;
    SDL_AudioSpec obtained{};
    // Only the buffer size may differ from the request, so rate and format still match the samples
    // queued.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    deviceBuffer_ = obtained.samples;
    return true;
}

void SdlSound::catchUp(MachineTime now) {
    if (!device_) return;
    samples_.clear();
    played_->renderUntil(now, samples_);
    if (samples_.empty()) return;
    // SDL counts bytes: 2048 queued bytes are 1024 samples.
    const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t));
    const QueuePlan plan = planQueue(queued, static_cast<int>(samples_.size()), deviceBuffer_);
    if (plan.silenceFirst > 0) queueSilence(device_, plan.silenceFirst);
    // The oldest samples are skipped: of 800 with dropFirst 300, the last 500 are queued.
    const std::size_t kept = samples_.size() - static_cast<std::size_t>(plan.dropFirst);
    SDL_QueueAudio(device_, samples_.data() + plan.dropFirst,
                   static_cast<Uint32>(kept * sizeof(std::int16_t)));
}

void SdlSound::setPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace sk
