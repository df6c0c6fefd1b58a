#pragma once

#include <cstddef>
#include <vector>

#include "platform/speaker.h"

namespace sk::test {

// Follows the speaker and keeps every tone it plays; a silenced tone is shortened or dropped.
struct ToneLog : SpeakerListener {
    void toneQueued(const ToneSegment& tone) override { tones.push_back(tone); }
    void silencedAt(MachineTime at) override {
        silences.push_back(at);
        while (!tones.empty() && tones.back().start >= at) tones.pop_back();
        if (!tones.empty() && tones.back().end > at) tones.back().end = at;
    }
    std::vector<ToneSegment> tones;
    std::vector<MachineTime> silences;
};

// Whether each tone starts the moment the one before it ends, as a burst's tones do: each tone
// call waits for the last. Only then does the speaker click at every tone change.
inline bool oneAfterAnother(const std::vector<ToneSegment>& tones) {
    for (std::size_t i = 1; i < tones.size(); ++i) {
        if (tones[i].start != tones[i - 1].end) return false;
    }
    return true;
}

}  // namespace sk::test
