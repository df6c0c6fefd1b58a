#include "platform/host/page/web_sound.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>

#include "platform/host/shared/sound_queue.h"

// What the page does for the game (page.js).
// Samples queued and not yet played; -1 while the page's sound has not started.
EM_JS(int, webAudioQueued, (), { return Skordavane.audioQueued(); });
EM_JS(void, webAudioQueue, (const std::int16_t* samples, int count, int silenceFirst),
      { Skordavane.audioQueue(samples, count, silenceFirst); });
EM_JS(void, webAudioPause, (int paused), { Skordavane.audioPause(!!paused); });

namespace sk {

namespace {

// What the page's queue holds ahead besides the margin, as a sound device's buffer would
// (5.3 ms): Web Audio plays from its own buffers, whose delay the browser adds to this.
constexpr int kOutputBufferSamples = 256;
// Sound goes to the page in pieces of at least this many samples (5.3 ms), about one a turn the
// game gives the browser.
constexpr std::size_t kPieceSamples = 256;

}  // namespace

WebSound::WebSound(Speaker& speaker, const SoundSettings& settings)
    : volume_(settings.volume), played_(speaker, settings.speaker, volume_) {}

void WebSound::catchUp(MachineTime now) {
    played_.renderUntil(now, samples_);
    if (samples_.size() < kPieceSamples) return;
    silent_ = std::all_of(samples_.begin(), samples_.end(), [](std::int16_t s) { return s == 0; });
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
