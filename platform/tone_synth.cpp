#include "platform/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/portable_math.h"

namespace sk {

namespace {

constexpr double kRate = ToneSynth::kSampleRate;

// A band-limited step settles over this many samples (a power of two: the residue is a ring).
constexpr int kStepLength = 16;
constexpr std::int64_t kRingMask = kStepLength - 1;
// Edge positions are resolved to 1/kPhases of a sample, interpolating between table rows.
constexpr int kPhases = 128;
// The step's low-pass: flat to about 8 kHz, well past the cone's own roll-off, and some
// 69 dB down from 20 kHz on, so nothing folds back from above half the sample rate.
constexpr double kStepCutoff = 13000.0 / kRate;
constexpr double kKaiserBeta = 6.5;

// A tone that follows another at once finds the speaker switched off for this long: the end of
// one tone switches it off, and the game's next tone call writes the timer's mode and count
// anew and switches it on again. Between two short tones that moment is the click.
constexpr MachineTime kGateGap = 50 * kMicrosecond;

// Tones from here up are beyond hearing and beyond the speaker; they stay silent.
constexpr int kInaudibleFrequency = 20000;

// Square wave amplitude in sample units; the speaker's peaks then land near 30% of full scale.
constexpr double kAmplitude = 5200.0;

// Cone memories below this are far under one sample step: the cone is taken to be at rest.
constexpr double kRestThreshold = 1e-7;

// Pole of the DC blocker, a few hertz.
constexpr double kDcPole = 0.9995;

// The windowed-sinc impulse whose integral is the band-limited step, centred on kStepLength/2.
double stepKernel(double x) {
    const double half = kStepLength / 2.0;
    const double u = x - half;
    const double ratio = std::clamp(u / half, -1.0, 1.0);
    static const double windowPeak = besselI0(kKaiserBeta);
    const double window = besselI0(kKaiserBeta * std::sqrt(1.0 - ratio * ratio)) / windowPeak;
    const double arg = 2.0 * std::numbers::pi * kStepCutoff * u;
    const double sinc = u == 0.0 ? 1.0 : sine(arg) / arg;
    return 2.0 * kStepCutoff * sinc * window;
}

// Row r, column k: the band-limited step minus the ideal one, k + r/kPhases samples after
// the edge. Rows run to kPhases inclusive so that interpolation never leaves the table.
std::vector<double> buildStepTable() {
    constexpr int kSubsteps = 2;
    constexpr int kPoints = kStepLength * kPhases * kSubsteps;
    constexpr double dx = 1.0 / (kPhases * kSubsteps);
    std::vector<double> integral(kPoints + 1, 0.0);
    double previous = stepKernel(0.0);
    for (int i = 1; i <= kPoints; ++i) {
        const double current = stepKernel(i * dx);
        integral[i] = integral[i - 1] + 0.5 * (previous + current) * dx;
        previous = current;
    }
    std::vector<double> table((kPhases + 1) * kStepLength);
    for (int row = 0; row <= kPhases; ++row) {
        for (int k = 0; k < kStepLength; ++k) {
            const int point = (k * kPhases + row) * kSubsteps;
            table[row * kStepLength + k] = integral[point] / integral[kPoints] - 1.0;
        }
    }
    return table;
}

const std::vector<double>& stepTable() {
    static const std::vector<double> table = buildStepTable();
    return table;
}

struct Biquad {
    double b0, b1, b2, a1, a2;
};

// A second-order Butterworth section.
Biquad butterworth(double hz, bool highPass) {
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    const double alpha = sine(w) / std::numbers::sqrt2;
    const double c = cosine(w);
    const double a0 = 1.0 + alpha;
    const double edge = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    const double middle = highPass ? -(1.0 + c) : 1.0 - c;
    return {edge / a0, middle / a0, edge / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

// A small cone follows neither slow movement nor fast detail.
const Biquad kConeHighPass = butterworth(120.0, true);
const Biquad kConeLowPass = butterworth(4300.0, false);

// Transposed direct form II has the shortest feedback path, which is what bounds the speed.
double runBiquad(const Biquad& f, ConeSection& m, double x) {
    const double y = f.b0 * x + m.s1;
    m.s1 = f.b1 * x - f.a1 * y + m.s2;
    m.s2 = f.b2 * x - f.a2 * y;
    return y;
}

double coneResponse(ConeMemory& cone, double drive) {
    const double centred = drive - cone.dcIn + kDcPole * cone.dcOut;
    cone.dcIn = drive;
    cone.dcOut = centred;
    return runBiquad(kConeLowPass, cone.lowPass, runBiquad(kConeHighPass, cone.highPass, centred));
}

bool atRest(const ConeMemory& cone) {
    const double memories[] = {cone.dcIn,        cone.dcOut,      cone.highPass.s1,
                               cone.highPass.s2, cone.lowPass.s1, cone.lowPass.s2};
    return std::all_of(std::begin(memories), std::end(memories),
                       [](double m) { return std::abs(m) < kRestThreshold; });
}

// Adds `step` times the band-limited step's residue for an edge `offset` (0..1) samples
// before the first of the kStepLength samples at `residue`.
void addStepResidue(double* residue, double offset, double step) {
    const double position = offset * kPhases;
    const int row = std::min(static_cast<int>(position), kPhases - 1);
    const double after = step * (position - row);
    const double before = step - after;
    const double* rows = &stepTable()[static_cast<std::size_t>(row * kStepLength)];
    for (int k = 0; k < kStepLength; ++k) {
        residue[k] += before * rows[k] + after * rows[k + kStepLength];
    }
}

double samplePosition(MachineTime t) {
    return static_cast<double>(t) * (kRate / kSecond);
}

// The first sample at or after machine time `t`: floor(t * kRate / kSecond), without overflow.
std::int64_t sampleIndex(MachineTime t) {
    constexpr std::int64_t kNanosPerThreeSamples = 62'500;
    return t / kNanosPerThreeSamples * 3 + t % kNanosPerThreeSamples * 3 / kNanosPerThreeSamples;
}

// The first sample that an edge at fractional position `at` reaches.
std::int64_t firstSampleAfter(double at) {
    return static_cast<std::int64_t>(std::ceil(at));
}

std::int16_t toPcm(double value) {
    const double scaled = std::clamp(value * kAmplitude, -32768.0, 32767.0);
    return static_cast<std::int16_t>(scaled + (scaled < 0.0 ? -0.5 : 0.5));  // rounded
}

}  // namespace

ToneSynth::ToneSynth(SpeakerModel model) : model_(model), residue_(2 * kStepLength, 0.0) {
    stepTable();
}

void ToneSynth::toneQueued(const ToneSegment& tone) {
    pending_.push_back(tone);
}

void ToneSynth::silencedAt(MachineTime at) {
    // A tone already sounding stays in the queue so that its end edge is still drawn.
    const std::size_t sounding = edgesDone_ > 0 ? 1 : 0;
    while (pending_.size() > sounding && pending_.back().start >= at) pending_.pop_back();
    for (ToneSegment& tone : pending_) tone.end = std::min(tone.end, at);
}

void ToneSynth::renderUntil(MachineTime until, std::vector<std::int16_t>& out) {
    const std::int64_t end = sampleIndex(until);
    if (end <= nextSample_) return;
    const std::size_t first = out.size();
    out.resize(first + static_cast<std::size_t>(end - nextSample_), 0);  // silence unless drawn
    render(end, out.data() + first);
    nextSample_ = end;
}

MachineTime ToneSynth::renderedUntil() const {
    // The earliest machine time whose sample index is nextSample_.
    return (nextSample_ * kSecond + kSampleRate - 1) / kSampleRate;
}

MachineTime ToneSynth::onsetOf(const ToneSegment& tone) const {
    return tone.start == lastToneEnd_ ? tone.start + kGateGap : tone.start;
}

bool ToneSynth::sounds(const ToneSegment& tone) const {
    return tone.frequency > 0 && tone.frequency < kInaudibleFrequency && onsetOf(tone) < tone.end;
}

std::optional<ToneSynth::Edge> ToneSynth::nextEdge() {
    while (!pending_.empty() && edgesDone_ == 0 && !sounds(pending_.front())) {
        pending_.pop_front();
    }
    if (pending_.empty()) return std::nullopt;
    const ToneSegment& tone = pending_.front();
    if (edgesDone_ == 0) return Edge{samplePosition(onsetOf(tone)), 1.0, false, false};
    const double halfPeriod = kRate / (2.0 * tone.frequency);
    const double toggle = waveStart_ + static_cast<double>(edgesDone_) * halfPeriod;
    const double end = samplePosition(tone.end);
    if (toggle < end) return Edge{toggle, -2.0 * level_, false, false};
    if (passesOnTheWave()) return Edge{end, 0.0, true, true};
    return Edge{end, -level_, true, false};
}

bool ToneSynth::passesOnTheWave() const {
    if (pending_.size() < 2) return false;
    const ToneSegment& next = pending_[1];
    return next.continuesTune && next.start == pending_.front().end && sounds(next);
}

void ToneSynth::applyEdge(const Edge& edge, std::int64_t sample) {
    // An edge whose time was already rendered (queued late) sounds at once.
    const double offset = std::min(static_cast<double>(sample) - edge.at, 1.0);
    // Writing from the ring position on without wrapping keeps the loop contiguous; sample s
    // then finds its corrections at s mod kStepLength and kStepLength above.
    addStepResidue(&residue_[static_cast<std::size_t>(sample & kRingMask)], offset, edge.step);
    level_ += edge.step;
    residueUntil_ = sample + kStepLength;
    quiet_ = false;
    if (edgesDone_ == 0) waveStart_ = edge.at;
    if (edge.endsTone) {
        lastToneEnd_ = pending_.front().end;
        pending_.pop_front();
        // The next note takes the wave over as it stands, its first half-period from here.
        edgesDone_ = edge.passesOn ? 1 : 0;
        if (edge.passesOn) waveStart_ = edge.at;
    } else {
        ++edgesDone_;
    }
}

void ToneSynth::render(std::int64_t end, std::int16_t* out) {
    // The cone is kept in a local so that its feedback stays in registers.
    ConeMemory cone = cone_;
    const std::int64_t first = nextSample_;
    std::optional<Edge> edge = nextEdge();
    for (std::int64_t sample = first; sample < end;) {
        while (edge && edge->at <= static_cast<double>(sample)) {
            applyEdge(*edge, sample);
            edge = nextEdge();
        }
        if (quiet_) {  // the output already holds zeros up to the next edge
            sample = edge ? std::min(end, firstSampleAfter(edge->at)) : end;
            continue;
        }
        const double drive = level_ + takeResidue(sample);
        out[sample - first] =
            toPcm(model_ == SpeakerModel::Cone ? coneResponse(cone, drive) : drive);
        if (level_ == 0.0 && sample + 1 >= residueUntil_ && atRest(cone)) {
            cone = {};
            quiet_ = true;
        }
        ++sample;
    }
    cone_ = cone;
}

double ToneSynth::takeResidue(std::int64_t sample) {
    // See applyEdge for the two slots.
    double* slot = &residue_[static_cast<std::size_t>(sample & kRingMask)];
    const double residue = slot[0] + slot[kStepLength];
    slot[0] = slot[kStepLength] = 0.0;
    return residue;
}

}  // namespace sk
