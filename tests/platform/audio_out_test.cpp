// The sound a run writes with --audio-out: tones and a tune through the machine, rendered to a
// WAV file, must have the pitches and lengths the game asked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/tone_synth.h"
#include "services/file_services.h"
#include "services/screenshot_png.h"
#include "tests/support/temporary_path.h"
#include "tests/support/wav_samples.h"

namespace sk {
namespace {

// Where the sound is: the first and last sample louder than a whisper within [from, to).
std::pair<double, double> soundingSpan(const std::vector<std::int16_t>& samples, double from,
                                       double to) {
    const auto first = static_cast<std::size_t>(from * ToneSynth::kSampleRate);
    const auto last =
        std::min(samples.size(), static_cast<std::size_t>(to * ToneSynth::kSampleRate));
    std::size_t begin = last, end = first;
    for (std::size_t i = first; i < last; ++i) {
        if (std::abs(samples[i]) < 500) continue;
        begin = std::min(begin, i);
        end = i;
    }
    return {static_cast<double>(begin) / ToneSynth::kSampleRate,
            static_cast<double>(end) / ToneSynth::kSampleRate};
}

// The pitch between two times, from the upward zero crossings.
double pitchBetween(const std::vector<std::int16_t>& samples, double from, double to) {
    int crossings = 0;
    double firstCrossing = 0, lastCrossing = 0;
    for (auto i = static_cast<std::size_t>(from * ToneSynth::kSampleRate) + 1;
         i < static_cast<std::size_t>(to * ToneSynth::kSampleRate); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double at = static_cast<double>(i) / ToneSynth::kSampleRate;
            if (crossings++ == 0) firstCrossing = at;
            lastCrossing = at;
        }
    }
    return (crossings - 1) / (lastCrossing - firstCrossing);
}

TEST(AudioOut, TonesAndTunesHaveTheirPitchesAndLengths) {
    const std::string path = test::temporaryPath("audio.wav");
    {
        HeadlessHost host;
        Speaker speaker;
        FileServices services(speaker, {.audioOutPath = path}, writePngScreenshot);
        MachineSetup setup;
        setup.services = &services;
        Machine machine(host, speaker, setup);
        machine.tone(440, 18.2f);             // 400 units: one second
        machine.tone(1000, 9.1f);             // 200 units: half a second, right after
        machine.playTune("T120 O3 L4 MN A");  // half a second, 7/8 of it sounding
        machine.finishSession();
    }
    const auto samples = test::wavSamples(path);
    std::filesystem::remove(path);
    ASSERT_GE(samples.size(), static_cast<std::size_t>(2.0 * ToneSynth::kSampleRate));
    EXPECT_NEAR(pitchBetween(samples, 0.1, 0.9), 440, 2);
    EXPECT_NEAR(pitchBetween(samples, 1.1, 1.4), 1000, 4);
    EXPECT_NEAR(pitchBetween(samples, 1.6, 1.8), 880, 4);
    // The sounds follow one another without a gap; the note sounds for 175 of its 200 units.
    const auto [start, end] = soundingSpan(samples, 0, 2.1);
    EXPECT_NEAR(start, 0.0, 0.003);
    EXPECT_NEAR(end, 1.5 + 0.4375, 0.005);
    EXPECT_NEAR(static_cast<double>(samples.size()) / ToneSynth::kSampleRate, 2.0, 0.01);
}

}  // namespace
}  // namespace sk
