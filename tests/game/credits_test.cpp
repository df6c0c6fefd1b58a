#include "shell/credits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/tone_synth.h"
#include "tests/support/shell_machine.h"

namespace sk {
namespace {

using test::ShellMachine;

// The credits shown on their own, with sound on or off, switched off at `stopAtMs` unless
// Enter ends them first.
struct CreditsRun {
    CreditsRun(bool soundOn, const std::string& keys, std::optional<std::int64_t> stopAtMs)
        : shell(keys, stopAtMs) {
        shared.soundOff = soundOn ? 0 : 10;
        next = shell.run([&](Machine& m) { return showCredits(m, shared); });
    }
    const Screen& screen() const { return shell.machine.screen(); }

    ShellMachine shell;
    SharedState shared;
    std::optional<NextScreen> next;
};

TEST(CreditsScreen, WithSoundOffShowsEveryLineAtOnceAndWaitsForEnter) {
    const CreditsRun run(false, "", 200);
    ASSERT_FALSE(run.next);
    EXPECT_TRUE(run.shell.tones.empty());

    struct Row {
        int row;
        int colour;
        std::string text;
    };
    const Row rows[] = {
        {1, 9, "       CREDITS:"},   {3, 15, "Designed by:"}, {7, 15, "Programmed by:"},
        {13, 10, "Special thanks:"}, {15, 14, "Thanks:"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(run.shell.row(r.row).substr(0, r.text.size()), r.text) << r.row;
        EXPECT_EQ(run.screen().characterColourAt(r.row, static_cast<int>(r.text.size())), r.colour)
            << r.row;
    }
    for (int row : {2, 5, 6, 9, 11, 12, 14, 19}) EXPECT_EQ(run.shell.row(row), "") << row;
    EXPECT_EQ(run.screen().cursorRow, 19);
    EXPECT_EQ(run.screen().mode(), ScreenMode::Mode13);
}

TEST(CreditsScreen, LaysOutTheCreditAndThanksLines) {
    const CreditsRun run(false, "", 200);
    const std::string maker = run.shell.row(4);
    EXPECT_EQ(run.shell.row(8), maker) << "designer and programmer share one line";
    EXPECT_EQ(maker.find_first_not_of(' '), 1u);
    EXPECT_EQ(run.shell.row(10).find_first_not_of(' '), 1u);
    for (int row = 16; row <= 18; ++row) {
        EXPECT_EQ(run.shell.row(row).find_first_not_of(' '), 8u) << row;
        EXPECT_EQ(run.screen().characterColourAt(row, 9), 14) << row;
    }
    for (int row : {4, 8, 10}) EXPECT_EQ(run.screen().characterColourAt(row, 2), 15) << row;
}

TEST(CreditsScreen, EnterGoesOnToQuit) {
    const CreditsRun run(false, "300 Enter", {});
    EXPECT_EQ(run.next, NextScreen::Quit);
}

// The jingles in the order they play, as pitches in hertz.
std::vector<int> creditsPitches() {
    const std::vector<int> shortJingle = {523, 523, 523};
    const std::vector<int> longJingle = {523, 523, 523, 587, 587};
    const std::vector<int> finale = {131, 147,  165,  175,  196, 220, 247, 262, 294, 330,
                                     349, 392,  440,  494,  523, 587, 659, 699, 784, 880,
                                     988, 1047, 1047, 1047, 988, 880, 784, 988, 880};
    std::vector<int> pitches;
    for (const auto* jingle :
         {&shortJingle, &longJingle, &longJingle, &shortJingle, &shortJingle, &finale})
        pitches.insert(pitches.end(), jingle->begin(), jingle->end());
    return pitches;
}

TEST(CreditsScreen, WithSoundOnPlaysTheJinglesBetweenTheLines) {
    const CreditsRun whole(true, "100 Enter", {});
    ASSERT_EQ(whole.next, NextScreen::Quit);
    std::vector<int> pitches;
    for (const ToneSegment& tone : whole.shell.tones) pitches.push_back(tone.frequency);
    ASSERT_EQ(pitches, creditsPitches());

    // Stopped during the first note of each jingle, the text cursor waits on the row after it.
    struct Case {
        std::size_t firstNote;
        int cursorRow;
    };
    const Case cases[] = {{0, 2}, {3, 4}, {8, 8}, {13, 14}, {16, 15}, {19, 19}};
    for (const Case& c : cases) {
        const MachineTime during = whole.shell.tones[c.firstNote].start + kMillisecond;
        const CreditsRun stopped(true, "", during / kMillisecond + 1);
        EXPECT_EQ(stopped.screen().cursorRow, c.cursorRow) << "jingle at note " << c.firstNote;
    }
}

// The samples the default speaker makes of `tones`, from machine time 0.
std::vector<std::int16_t> rendered(const std::vector<ToneSegment>& tones) {
    ToneSynth synth;
    for (const ToneSegment& tone : tones) synth.toneQueued(tone);
    std::vector<std::int16_t> samples;
    synth.renderUntil(tones.back().end + 50 * kMillisecond, samples);
    return samples;
}

std::size_t sampleAt(MachineTime t) {
    return static_cast<std::size_t>(t * ToneSynth::kSampleRate / kSecond);
}

// How deep the sound sags in the 0.5 ms from `change` on (the cone answers a few samples late),
// as the speaker switched off for a moment makes it: the largest fall of a sample below both the
// loudest sample before it and the loudest after it on its side of zero, as a fraction of the
// smaller of the two. A tone's own edges cross zero and sag nothing.
double sagAt(const std::vector<std::int16_t>& samples, MachineTime change) {
    const std::size_t first = sampleAt(change), end = first + 24;
    // The loudest sample on the side of zero of `sample`, among [from, to).
    const auto loudest = [&](std::size_t from, std::size_t to, std::int16_t sample) {
        int peak = 0;
        for (std::size_t j = from; j < to; ++j)
            if ((samples[j] > 0) == (sample > 0)) peak = std::max(peak, std::abs(samples[j]));
        return peak;
    };
    double deepest = 0;
    for (std::size_t i = first + 1; i + 1 < end; ++i) {
        const int reference =
            std::min(loudest(first, i, samples[i]), loudest(i + 1, end, samples[i]));
        if (reference > 0)
            deepest =
                std::max(deepest, 1.0 - std::abs(samples[i]) / static_cast<double>(reference));
    }
    return deepest;
}

// The closing tune is legato: its notes change pitch with the speaker left on, so the sound
// never sags between them. The same tones as separate tone calls find the speaker switched off
// at each change, which sags wherever the wave was high.
TEST(CreditsScreen, TheClosingTunesLegatoNotesChangePitchWithoutASag) {
    const CreditsRun whole(true, "100 Enter", {});
    const std::vector<ToneSegment>& tones = whole.shell.tones;
    const auto closing = tones.end() - 29;  // the last jingle's notes
    const std::vector<ToneSegment> asTune(closing, tones.end());
    std::vector<ToneSegment> asToneCalls = asTune;
    for (ToneSegment& tone : asToneCalls) tone.continuesTune = false;
    const auto tune = rendered(asTune), toneCalls = rendered(asToneCalls);

    int saggingToneCalls = 0;
    for (std::size_t i = 1; i < asTune.size(); ++i) {
        ASSERT_EQ(asTune[i].start, asTune[i - 1].end) << "note " << i << " follows at once";
        EXPECT_LT(sagAt(tune, asTune[i].start), 0.05) << "note " << i;
        if (sagAt(toneCalls, asTune[i].start) > 0.2) ++saggingToneCalls;
    }
    EXPECT_GE(saggingToneCalls, 9) << "of the 28 changes";
}

}  // namespace
}  // namespace sk
