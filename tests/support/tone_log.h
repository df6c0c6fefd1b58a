#pragma once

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

}  // namespace sk::test
