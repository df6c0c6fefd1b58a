#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/machine_time.h"
#include "platform/speaker.h"

namespace sk {

// One second-order section's memory, in transposed direct form II.
struct ConeSection {
    double s1 = 0, s2 = 0;
};

// The speaker model's memories: DC blocker input and output, then the two sections.
struct ConeMemory {
    double dcIn = 0, dcOut = 0;
    ConeSection highPass, lowPass;
};

// What the sound comes out of: the PC's small cone, or a flat one (good headphones) that plays
// the square wave as the timer makes it.
enum class SpeakerModel { Cone, Flat };

// Turns the speaker's timeline into 16-bit mono samples: band-limited square waves (a
// band-limited step at every edge, so no aliasing) as the PC's timer and speaker gate make
// them, through a model of a small speaker (DC blocker, high-pass near 120 Hz, low-pass near
// 4.3 kHz) or none, at a comfortable level. The window's sound and the --audio-out file use
// this same synthesis.
class ToneSynth : public SpeakerListener {
  public:
    static constexpr int kSampleRate = 48000;

    explicit ToneSynth(SpeakerModel model = SpeakerModel::Cone);

    void toneQueued(const ToneSegment& tone) override;
    void silencedAt(MachineTime at) override;

    // Appends the samples that cover machine time from the end of the previous call up to
    // `until` (sample n covers machine time n / kSampleRate seconds).
    void renderUntil(MachineTime until, std::vector<std::int16_t>& out);

    // Machine time up to which samples have been rendered.
    MachineTime renderedUntil() const;

  private:
    // A jump of the ideal square wave, at a fractional sample position, in units of amplitude.
    struct Edge {
        double at;
        double step;
        bool endsTone;
        bool passesOn;  // the tone ends where the next note of its tune goes on with the wave
    };

    // When `tone` starts to sound: a fresh half-period, high, once the speaker is switched on.
    MachineTime onsetOf(const ToneSegment& tone) const;
    // Whether `tone` is heard at all: pitched within hearing and sounding after its onset.
    bool sounds(const ToneSegment& tone) const;
    // Whether the next queued tone is a note of the same tune that follows pending_.front() at
    // once: the tune changes the pitch with the speaker left on, the wave going on as it is.
    bool passesOnTheWave() const;
    // The next edge of the queued tones, or none when nothing more is queued.
    std::optional<Edge> nextEdge();
    // Draws `edge` into the samples from `sample` on and moves past it in the queue.
    void applyEdge(const Edge& edge, std::int64_t sample);
    // Fills `out` (zeroed) with the samples from nextSample_ up to `end`.
    void render(std::int64_t end, std::int16_t* out);
    // Takes the step corrections gathered for `sample` out of the ring.
    double takeResidue(std::int64_t sample);

    SpeakerModel model_;
    std::deque<ToneSegment> pending_;  // the first one may be sounding
    std::int64_t nextSample_ = 0;
    std::int64_t edgesDone_ = 0;    // edges of pending_.front() already applied
    double level_ = 0;              // ideal square wave after the applied edges: -1, 0 or +1
    double waveStart_ = 0;          // where pending_.front()'s first half-period began
    MachineTime lastToneEnd_ = -1;  // where the last tone that sounded ended
    // Band-limited step corrections for the coming samples, as a ring twice the step's length.
    std::vector<double> residue_;
    std::int64_t residueUntil_ = 0;  // no correction from this sample on
    bool quiet_ = true;  // nothing sounds and the cone is at rest: the output is exactly zero
    ConeMemory cone_;
};

}  // namespace sk
