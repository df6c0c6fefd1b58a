#pragma once

#include <vector>

#include "platform/machine_time.h"

namespace sk {

// One square-wave tone on the speaker's timeline.
struct ToneSegment {
    MachineTime start = 0;
    MachineTime end = 0;
    int frequency = 0;
    // A tune's note after its first. A tune changes its pitch with the speaker on, where
    // separate tone calls switch it off in between.
    bool continuesTune = false;
};

// Anything that follows what the speaker plays: a sound device, a WAV file, a test.
class SpeakerListener {
  public:
    virtual ~SpeakerListener() = default;
    // A tone was queued; tones arrive in time order and never overlap.
    virtual void toneQueued(const ToneSegment& tone) = 0;
    // Everything still sounding or queued at or after `at` is silenced.
    virtual void silencedAt(MachineTime at) = 0;
};

// The one-voice speaker: a timeline of tones in machine time.
class Speaker {
  public:
    // Machine time at which the last queued tone ends (a new tone waits for it).
    MachineTime busyUntil() const { return busyUntil_; }

    // Queues a tone; it must start at or after busyUntil().
    void queue(const ToneSegment& tone);

    // Stops the sound at `at`: a tone sounding then is cut, queued ones are dropped.
    void silence(MachineTime at);

    void addListener(SpeakerListener* listener);
    void removeListener(SpeakerListener* listener);

  private:
    MachineTime busyUntil_ = 0;
    std::vector<SpeakerListener*> listeners_;
};

}  // namespace sk
