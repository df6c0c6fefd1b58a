#include "platform/host/web_sound.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/host/shared/sound_queue.h"

// What the page does for the game (page.js).
// Samples queued and not yet played; -1 while the page's sound has not started.
EM_JS(int, webAudioQueued, (), { return Skordavane.audioQueued(); });
EM_JS(void, webAudioQueue, (const std::int16_t* samples, int count, int silenceFirst),
      { Skordavane.audioQueue(samples, count, silenceFirst); });
EM_JS(void, webAudioPause, (int paused), { Skordavane.audioPause(!!paused); });

namespace sk {

namespace {

// What the page's audio output holds ahead, as a sound device's buffer would (10.7 ms).
constexpr int kOutputBufferSamples = 512;
// Sound goes to the page in pieces of at least this many samples (10 ms).
constexpr std::size_t kPieceSamples = 480;

}  // namespace

WebSound::WebSound(Speaker& speaker, const SoundSettings& settings)
    : volume_(settings.volume), played_(speaker, settings.speaker, volume_) {}

void WebSound::catchUp(MachineTime now) {
    played_.renderUntil(now, samples_);
    if (samples_.size() < kPieceSamples) return;
    const int queued = webAudioQueued();
    if (queued >= 0) {
        const int incoming = static_cast<int>(samples_.size());
        const QueuePlan plan = planQueue(queued, incoming, kOutputBufferSamples);
        if (plan.silenceFirst + incoming - plan.dropFirst > 0)
            webAudioQueue(samples_.data() + plan.dropFirst, incoming - plan.dropFirst,
                          plan.silenceFirst);
    }
    samples_.clear();
}

void WebSound::setPaused(bool paused) {
    webAudioPause(paused ? 1 : 0);
}

}  // namespace sk
