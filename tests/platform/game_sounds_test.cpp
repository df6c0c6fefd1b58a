// The game's longer sounds keep their pitches, lengths and gaps through the speaker model: the
// title tune, a shot and a credits jingle, played through the machine as the game plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/tone_synth.h"
#include "tests/support/tone_log.h"

namespace sk {
namespace {

using Samples = std::vector<std::int16_t>;

struct Played {
    std::vector<ToneSegment> tones;
    Samples samples;
};

// `play` runs on a fresh machine; what the speaker played comes back as tones and as the
// samples the default speaker renders of them, from machine time 0.
template <typename Play>
Played playOnMachine(Play play) {
    HeadlessHost host;
    Speaker speaker;
    test::ToneLog log;
    ToneSynth synth;
    speaker.addListener(&log);
    speaker.addListener(&synth);
    Machine machine(host, speaker, MachineSetup{});
    play(machine);
    Played played{log.tones, {}};
    synth.renderUntil(speaker.busyUntil() + 50 * kMillisecond, played.samples);
    speaker.removeListener(&synth);
    speaker.removeListener(&log);
    return played;
}

double toMs(std::size_t sample) {
    return static_cast<double>(sample) / 48.0;
}

// What a note measures as: where its first and last edges are and how far apart its rising
// edges lie. An edge is a sample where the sound jumps by more than a third of the note's
// largest jump; the first such sample of each jump counts. The period is the middle one of the
// spacings between rising edges (the tone's start and end edges are the odd ones out).
struct Measured {
    double startMs, endMs, periodMs;
};

Measured measure(const Samples& s, double fromMs, double toMs_) {
    const auto first = static_cast<std::size_t>(fromMs * 48),
               last = static_cast<std::size_t>(toMs_ * 48);
    int largest = 0;
    for (std::size_t i = first + 1; i < last; ++i) {
        largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    }
    std::vector<std::size_t> edges, rising;
    for (std::size_t i = first + 1; i < last; ++i) {
        const int step = s[i] - s[i - 1];
        if (std::abs(step) <= largest / 3 || (!edges.empty() && i - edges.back() < 24)) continue;
        edges.push_back(i);
        if (step > 0) rising.push_back(i);
    }
    std::vector<double> periods;
    for (std::size_t i = 1; i < rising.size(); ++i)
        periods.push_back(toMs(rising[i] - rising[i - 1]));
    std::sort(periods.begin(), periods.end());
    return {edges.empty() ? -1 : toMs(edges.front()), edges.empty() ? -1 : toMs(edges.back()),
            periods.empty() ? -1 : periods[periods.size() / 2]};
}

struct Sound {
    const char* name;
    void (*play)(Machine&);
};

class GameSounds : public testing::TestWithParam<Sound> {};

TEST_P(GameSounds, KeepTheirPitchesLengthsAndGaps) {
    const Played played = playOnMachine(GetParam().play);
    ASSERT_FALSE(played.tones.empty());
    for (std::size_t i = 0; i < played.tones.size(); ++i) {
        const ToneSegment& tone = played.tones[i];
        SCOPED_TRACE("tone " + std::to_string(i));
        const double startMs = static_cast<double>(tone.start) / kMillisecond;
        const double endMs = static_cast<double>(tone.end) / kMillisecond;
        // Each tone is looked at from shortly before it to shortly after its end.
        const Measured m = measure(played.samples, std::max(0.0, startMs - 1), endMs + 1.5);
        EXPECT_NEAR(m.startMs, startMs, 0.5);
        EXPECT_NEAR(m.endMs, endMs, 0.5);
        if (endMs - startMs >= 2500.0 / tone.frequency) {  // two whole periods at least
            EXPECT_NEAR(m.periodMs, 1000.0 / tone.frequency, 0.1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TitleShotJingle, GameSounds,
    testing::Values(
        Sound{"TitleTune", [](Machine& m) { m.playTune("mn O0 l6 T255 FFGFFBFFA dded"); }},
        Sound{"Shot", [](Machine& m) { m.tone(40, 1); }},
        Sound{"CreditsJingle", [](Machine& m) { m.playTune("mn o3t200 c10c5c2dd10 p4"); }},
        Sound{"StageWonTune", [](Machine& m) { m.playTune("O2 T255 CDG"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sk
