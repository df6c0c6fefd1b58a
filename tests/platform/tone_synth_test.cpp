#include "platform/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace sk {
namespace {

constexpr double kRate = ToneSynth::kSampleRate;
using Samples = std::vector<std::int16_t>;

std::size_t sampleAt(MachineTime t) {
    return static_cast<std::size_t>(t * 48 / kMillisecond);
}

Samples render(const std::vector<ToneSegment>& tones, MachineTime until) {
    ToneSynth synth;
    for (const ToneSegment& tone : tones) synth.toneQueued(tone);
    Samples out;
    synth.renderUntil(until, out);
    return out;
}

void fft(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi / len);
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, w *= turn) {
                const std::complex<double> odd = w * x[i + k + len / 2];
                x[i + k + len / 2] = x[i + k] - odd;
                x[i + k] += odd;
            }
        }
    }
}

// Power per frequency bin of `n` (a power of two) samples from `first`, under a
// Blackman-Harris window so that leakage stays some 90 dB down.
struct Spectrum {
    std::vector<double> power;
    double binHz;

    Spectrum(const Samples& samples, std::size_t first, std::size_t n) : binHz(kRate / n) {
        std::vector<std::complex<double>> x(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double phase = 2.0 * std::numbers::pi * i / n;
            const double window = 0.35875 - 0.48829 * std::cos(phase) +
                                  0.14128 * std::cos(2 * phase) - 0.01168 * std::cos(3 * phase);
            x[i] = window * samples.at(first + i);
        }
        fft(x);
        for (std::size_t k = 0; k <= n / 2; ++k) power.push_back(std::norm(x[k]));
    }

    double band(double lowHz, double highHz) const {
        double sum = 0;
        for (std::size_t k = 0; k < power.size(); ++k) {
            if (k * binHz >= lowHz && k * binHz <= highHz) sum += power[k];
        }
        return sum;
    }
    // The power around `hz`, wide enough for the window's main lobe.
    double around(double hz) const { return band(hz - 6 * binHz, hz + 6 * binHz); }

    double peakHz() const {
        return binHz * (std::max_element(power.begin(), power.end()) - power.begin());
    }
};

double decibels(double ratio) {
    return 10.0 * std::log10(ratio);
}

int peakOf(const Samples& s, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{s[i]}));
    return peak;
}

// Where a sound is: the first and last sample in [from, to) above a fifth of its peak.
struct Extent {
    double startMs, endMs;
};
Extent extentOf(const Samples& s, std::size_t from, std::size_t to) {
    const int threshold = peakOf(s, from, to) / 5;
    std::size_t first = to, last = from;
    for (std::size_t i = from; i < to; ++i) {
        if (std::abs(int{s[i]}) <= threshold) continue;
        first = std::min(first, i);
        last = i;
    }
    return {first / 48.0, last / 48.0};
}

const std::vector<ToneSegment> kTune = {
    {100 * kMillisecond, 600 * kMillisecond, 440},
    {800 * kMillisecond, 1050 * kMillisecond, 1000},
    {1200 * kMillisecond, 1200 * kMillisecond + 2 * kSoundUnit, 1000},
    {1300 * kMillisecond, 1500 * kMillisecond, 37},
};
constexpr MachineTime kTuneEnd = 1700 * kMillisecond;

TEST(ToneSynthTimeline, EachToneSoundsExactlyWhenQueued) {
    const Samples out = render(kTune, kTuneEnd);
    ASSERT_EQ(out.size(), sampleAt(kTuneEnd));
    for (std::size_t i = 0; i < kTune.size(); ++i) {
        SCOPED_TRACE(i);
        // Each tone is searched for from halfway through the silence before it.
        const MachineTime from = i == 0 ? 0 : (kTune[i - 1].end + kTune[i].start) / 2;
        const MachineTime to =
            i + 1 < kTune.size() ? (kTune[i].end + kTune[i + 1].start) / 2 : kTuneEnd;
        const Extent extent = extentOf(out, sampleAt(from), sampleAt(to));
        EXPECT_NEAR(extent.startMs, static_cast<double>(kTune[i].start) / kMillisecond, 2.0);
        EXPECT_NEAR(extent.endMs, static_cast<double>(kTune[i].end) / kMillisecond, 2.0);
    }
}

TEST(ToneSynthTimeline, SilenceBeforeAndBetweenTonesIsExactlyZero) {
    const Samples out = render(kTune, kTuneEnd);
    EXPECT_EQ(peakOf(out, 0, sampleAt(kTune[0].start)), 0);
    // Once the speaker has settled after a tone, the gap is digital silence.
    EXPECT_EQ(peakOf(out, sampleAt(1150 * kMillisecond), sampleAt(1200 * kMillisecond)), 0);
}

TEST(ToneSynthTimeline, RendersInChunksExactlyAsInOneGo) {
    const Samples whole = render(kTune, kTuneEnd);
    ToneSynth synth;
    Samples chunked;
    std::size_t queued = 0;
    // Uneven steps, some shorter than a sample; each tone is queued only as its time comes.
    const MachineTime steps[] = {9'000, 1'000'003, 2'500'000, 13'777, 4'321'987};
    MachineTime t = 0;
    for (std::size_t i = 0; t < kTuneEnd; t += steps[i++ % std::size(steps)]) {
        while (queued < kTune.size() && kTune[queued].start <= t + kMillisecond) {
            synth.toneQueued(kTune[queued++]);
        }
        synth.renderUntil(t, chunked);
        EXPECT_EQ(chunked.size(), sampleAt(synth.renderedUntil()));
    }
    synth.renderUntil(kTuneEnd, chunked);
    EXPECT_EQ(chunked, whole);
}

TEST(ToneSynthTimeline, SilencingCutsTheSoundingToneAndDropsLaterOnes) {
    ToneSynth synth;
    synth.toneQueued({0, kSecond, 440});
    synth.toneQueued({1200 * kMillisecond, 1500 * kMillisecond, 1000});
    Samples out;
    synth.renderUntil(300 * kMillisecond, out);
    synth.silencedAt(400 * kMillisecond);
    synth.renderUntil(2 * kSecond, out);
    const Extent extent = extentOf(out, 0, out.size());
    EXPECT_NEAR(extent.endMs, 400.0, 2.0);
    EXPECT_EQ(peakOf(out, sampleAt(1100 * kMillisecond), out.size()), 0);
}

TEST(ToneSynthTimeline, SilencingAheadOfTheRenderCutsAtThatTime) {
    ToneSynth synth;
    synth.toneQueued({100 * kMillisecond, 900 * kMillisecond, 1000});
    synth.silencedAt(250 * kMillisecond);
    Samples out;
    synth.renderUntil(kSecond, out);
    const Extent extent = extentOf(out, 0, out.size());
    EXPECT_NEAR(extent.startMs, 100.0, 2.0);
    EXPECT_NEAR(extent.endMs, 250.0, 2.0);
}

TEST(ToneSynthTimeline, TonesBeyondHearingStaySilent) {
    const Samples out = render(
        {{0, 500 * kMillisecond, 25000}, {500 * kMillisecond, 900 * kMillisecond, 32767}}, kSecond);
    EXPECT_EQ(peakOf(out, 0, out.size()), 0);
}

// Names the cases of a table of tones by their pitch.
std::string hertzName(const testing::TestParamInfo<int>& info) {
    return std::to_string(info.param) + "Hz";
}

class ToneSynthPitch : public testing::TestWithParam<int> {};

TEST_P(ToneSynthPitch, TheStrongestFrequencyIsTheTone) {
    const int frequency = GetParam();
    const Samples out = render({{0, 500 * kMillisecond, frequency}}, 500 * kMillisecond);
    const Spectrum spectrum(out, sampleAt(100 * kMillisecond), 8192);
    EXPECT_NEAR(spectrum.peakHz(), frequency, spectrum.binHz);
}

TEST_P(ToneSynthPitch, EveryToneStartsRising) {
    const int frequency = GetParam();
    const Samples out =
        render({{10 * kMillisecond, 60 * kMillisecond, frequency}}, 100 * kMillisecond);
    const int threshold = peakOf(out, 0, out.size()) / 4;
    const auto first = std::find_if(out.begin(), out.end(),
                                    [&](std::int16_t v) { return std::abs(int{v}) > threshold; });
    ASSERT_NE(first, out.end());
    EXPECT_GT(*first, 0);
}

// Below 120 Hz the small cone gives the overtones more than the fundamental, so the
// strongest frequency is checked from there up.
INSTANTIATE_TEST_SUITE_P(AcrossTheRange, ToneSynthPitch,
                         testing::Values(120, 440, 1000, 3000, 7040, 15000), hertzName);

class ToneSynthLevel : public testing::TestWithParam<int> {};

// The tunes' usual range peaks near 30% of full scale: comfortable and far from clipping.
TEST_P(ToneSynthLevel, PeaksAtAComfortableLevel) {
    const int frequency = GetParam();
    const Samples out = render({{0, 500 * kMillisecond, frequency}}, 600 * kMillisecond);
    const int peak = peakOf(out, 0, out.size());
    EXPECT_GT(peak, 32768 / 5);
    EXPECT_LT(peak, 32768 * 45 / 100);
}

INSTANTIATE_TEST_SUITE_P(TuneRange, ToneSynthLevel, testing::Values(37, 100, 440, 1000), hertzName);

// Power more than six bins away from every odd harmonic of `frequency` below half the rate.
double powerBesideHarmonics(const Spectrum& spectrum, int frequency) {
    double sum = 0;
    for (std::size_t k = 0; k < spectrum.power.size(); ++k) {
        const double hz = k * spectrum.binHz;
        const double nearestOdd = (2 * std::floor(hz / (2.0 * frequency)) + 1) * frequency;
        const bool harmonic =
            nearestOdd < kRate / 2 && std::abs(hz - nearestOdd) <= 6 * spectrum.binHz;
        if (!harmonic) sum += spectrum.power[k];
    }
    return sum;
}

class ToneSynthBandLimit : public testing::TestWithParam<int> {};

// Whatever lies above 20 kHz is tiny beside the fundamental.
TEST_P(ToneSynthBandLimit, NothingAbove20kHz) {
    const int frequency = GetParam();
    const Samples out = render({{0, 500 * kMillisecond, frequency}}, 500 * kMillisecond);
    const Spectrum spectrum(out, sampleAt(100 * kMillisecond), 16384);
    EXPECT_LT(decibels(spectrum.band(20000, kRate / 2) / spectrum.around(frequency)), -50.0);
}

// A square wave holds only odd harmonics; the ones past half the sample rate must not fold
// back as tones of their own. (Frequencies that divide 24 kHz evenly would hide the folding.)
TEST_P(ToneSynthBandLimit, OnlyOddHarmonicsAreHeard) {
    const int frequency = GetParam();
    const Samples out = render({{0, 500 * kMillisecond, frequency}}, 500 * kMillisecond);
    const Spectrum spectrum(out, sampleAt(100 * kMillisecond), 16384);
    EXPECT_LT(decibels(powerBesideHarmonics(spectrum, frequency) / spectrum.around(frequency)),
              -60.0);
}

INSTANTIATE_TEST_SUITE_P(HighTones, ToneSynthBandLimit, testing::Values(2700, 5555, 7040),
                         hertzName);

// ---------------------------------------------------------------------------------------------
// Runs of short tones, queued back to back as the game's tone calls queue them.

struct ToneRun {
    const char* name;
    int count;
    int firstFrequency;
    int frequencyStep;  // added from one tone to the next
};

void PrintTo(const ToneRun& run, std::ostream* out) {
    *out << run.name;
}

std::vector<ToneSegment> toneRun(const ToneRun& run, MachineTime from) {
    std::vector<ToneSegment> tones;
    for (int i = 0; i < run.count; ++i) {
        const MachineTime start = from + i * 2 * kSoundUnit;  // 0.1 tick: two units
        tones.push_back(
            {start, start + 2 * kSoundUnit, run.firstFrequency + i * run.frequencyStep});
    }
    return tones;
}

int stepAt(const Samples& s, std::size_t i) {
    return std::abs(int{s[i]} - int{s[i - 1]});
}

class ToneSynthShortTones : public testing::TestWithParam<ToneRun> {};

// No 20 ms of the run, from its first tone to its last, lies more than 20 dB below its loudest
// millisecond: the player hears a crackle all the way, not a thump at each end.
TEST_P(ToneSynthShortTones, AreHeardFromTheFirstToneToTheLast) {
    const auto tones = toneRun(GetParam(), 100 * kMillisecond);
    const Samples out = render(tones, tones.back().end + 100 * kMillisecond);
    const std::size_t first = sampleAt(tones.front().start), last = sampleAt(tones.back().end);
    std::vector<int> millisecondPeaks;
    for (std::size_t i = first; i + 48 <= last; i += 48) {
        millisecondPeaks.push_back(peakOf(out, i, i + 48));
    }
    const int loudest = *std::max_element(millisecondPeaks.begin(), millisecondPeaks.end());
    ASSERT_GT(loudest, 1000);
    for (std::size_t i = 0; i + 20 <= millisecondPeaks.size(); ++i) {
        const int stretch =
            *std::max_element(millisecondPeaks.begin() + i, millisecondPeaks.begin() + i + 20);
        EXPECT_GT(stretch, loudest / 10) << "from " << i << " ms into the run";
    }
}

// Every tone change clicks: the sound jumps within half a millisecond after it, by more than a
// fifth of the run's largest jump, and so the clicks come evenly, one a tone.
TEST_P(ToneSynthShortTones, ClickAtEveryToneChangeEvenlySpaced) {
    const auto tones = toneRun(GetParam(), 100 * kMillisecond);
    const Samples out = render(tones, tones.back().end + 100 * kMillisecond);
    int largest = 0;
    for (std::size_t i = sampleAt(tones.front().start); i < sampleAt(tones.back().end); ++i) {
        largest = std::max(largest, stepAt(out, i));
    }
    // A click is where the sound first jumps by that much, within the band-limited step's
    // length after the change.
    std::vector<std::size_t> clicks;
    for (std::size_t t = 1; t < tones.size(); ++t) {
        const std::size_t change = sampleAt(tones[t].start);
        std::size_t click = change;
        while (click < change + 24 && stepAt(out, click) <= largest / 5) ++click;
        EXPECT_LT(click, change + 24) << "no click at tone " << t;
        clicks.push_back(click);
    }
    // 5 ms apart, give or take 0.2 ms: where the wave's own edge falls just before a change,
    // its step runs on into the click and makes it a few samples early.
    for (std::size_t c = 1; c < clicks.size(); ++c) {
        EXPECT_NEAR(static_cast<double>(clicks[c] - clicks[c - 1]), 240.0, 10.0) << "click " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Bursts, ToneSynthShortTones,
                         testing::Values(ToneRun{"GameOver", 120, 40, 0},
                                         ToneRun{"BabyFalling", 200, 240, -1},
                                         ToneRun{"Lantern", 40, 40, 0},
                                         ToneRun{"At100Hz", 60, 100, 0},
                                         ToneRun{"At1000Hz", 60, 1000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The flat speaker

TEST(ToneSynthFlat, KeepsTheSquareWavesFlatTops) {
    ToneSynth synth(SpeakerModel::Flat);
    synth.toneQueued({0, 200 * kMillisecond, 400});  // half-periods of 60 samples
    Samples out;
    synth.renderUntil(300 * kMillisecond, out);
    // Once an edge's band-limited step has settled (16 samples), every sample until the next
    // edge is the plain wave's level.
    for (std::size_t half = 0; half < 80; ++half) {
        const std::int16_t top = half % 2 == 0 ? 5200 : -5200;
        for (std::size_t i = half * 60 + 17; i < half * 60 + 60; ++i) {
            ASSERT_EQ(out[i], top) << "sample " << i;
        }
    }
    EXPECT_EQ(peakOf(out, sampleAt(201 * kMillisecond), out.size()), 0);
}

TEST(ToneSynthFlat, TheConeRoundsThoseTopsOff) {
    const Samples out = render({{0, 200 * kMillisecond, 400}}, 200 * kMillisecond);
    int spread = 0;
    for (std::size_t i = 60 * 40 + 12; i < 60 * 40 + 48; ++i) {
        spread = std::max(spread, std::abs(int{out[i]} - int{out[60 * 40 + 30]}));
    }
    EXPECT_GT(spread, 200);
}

}  // namespace
}  // namespace sk
