/*
 * Checks the volume's arithmetic and the way it reaches the sound being played. One table presses
 * down and up and compares the level, and another scales a fixed set of samples. The last test
 * lets one speaker feed a plain synth, a WAV recording and the played sound at once: the recording
 * must equal the synth's samples, the played sound those samples scaled.
 */
#include "platform/host/shared/volume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/shared/played_sound.h"
#include "services/audio_out.h"
#include "tests/support/temporary_path.h"
#include "tests/support/wav_samples.h"

namespace sk {
namespace {

struct Levels {
    const char* name;
    // May lie outside 0 to 100: with no presses, 250 reads back as 100 and -7 as 0.
    int start;
    // All downs come before the ups. From 100, ten of 15 downs reach 0 and five change nothing, so
    // 4 ups end at 40.
    int downs, ups;
    int expected;
};

class VolumeSteps : public testing::TestWithParam<Levels> {};

TEST_P(VolumeSteps, MoveInStepsAndStopAtTheEnds) {
    Volume volume(GetParam().start);
    for (int i = 0; i < GetParam().downs; ++i) volume.down();
    for (int i = 0; i < GetParam().ups; ++i) volume.up();
    EXPECT_EQ(volume.level(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, VolumeSteps,
                         testing::Values(Levels{"FullByDefault", Volume::kFull, 0, 0, 100},
                                         Levels{"ThreeDown", 100, 3, 0, 70},
                                         Levels{"DownToSilence", 100, 15, 0, 0},
                                         Levels{"SilenceAndBack", 100, 15, 4, 40},
                                         Levels{"NeverAboveFull", 80, 0, 5, 100},
                                         Levels{"FromBetweenSteps", 45, 1, 0, 35},
                                         Levels{"StepStopsAtFull", 95, 0, 1, 100},
                                         Levels{"StepStopsAtSilence", 5, 1, 0, 0},
                                         Levels{"TooLoudIsFull", 250, 0, 0, 100},
                                         Levels{"BelowSilenceIsSilence", -7, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Volume, ScalesBySquareOfTheLevel) {
    const std::vector<std::int16_t> loud = {0, 1000, -1000, 32767, -32768, 3};
    // The factor is the level's fraction squared, rounded to the nearest sample: at 50, 32767 *
    // 0.25 = 8191.75 gives 8192, and 3 * 0.25 = 0.75 gives 1, not 0.
    const std::pair<int, std::vector<std::int16_t>> cases[] = {
        {100, loud},
        {50, {0, 250, -250, 8192, -8192, 1}},
        {10, {0, 10, -10, 328, -328, 0}},
        {0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [level, expected] : cases) {
        std::vector<std::int16_t> samples = loud;
        Volume(level).apply(samples);
        EXPECT_EQ(samples, expected) << "volume " << level;
    }
}

TEST(Volume, LabelNamesTheLevel) {
    EXPECT_EQ(Volume(60).label(), "volume 60%");
}

// The window plays the sound at the player's volume, while --audio-out, following the same
// speaker, records it at full level; the volume may change as the sound goes on.
TEST(PlayedSound, PlaysAtTheVolumeAndLeavesTheRecordingAtFullLevel) {
    for (const SpeakerModel model : {SpeakerModel::Cone, SpeakerModel::Flat}) {
        const std::string path = test::temporaryPath("sound.wav");
        Speaker speaker;
        ToneSynth full(model);
        speaker.addListener(&full);
        Volume volume(30);
        std::vector<std::int16_t> played, reference, part;
        {
            AudioOut outputs(speaker, path, model);
            PlayedSound sound(speaker, model, volume);
            speaker.queue({10 * kMillisecond, 200 * kMillisecond, 440});
            speaker.queue({200 * kMillisecond, 205 * kMillisecond, 40});
            sound.renderUntil(100 * kMillisecond, played);
            // Falls inside the first tone, so the sound must pick up the new level between two
            // renders.
            volume.up();
            sound.renderUntil(300 * kMillisecond, played);
            outputs.finish(300 * kMillisecond);
        }
        full.renderUntil(300 * kMillisecond, reference);
        // Declared after the speaker, the synth is destroyed before it, so it leaves the listeners
        // first.
        speaker.removeListener(&full);
        EXPECT_EQ(test::wavSamples(path), reference);
        std::filesystem::remove(path);

        ASSERT_EQ(played.size(), reference.size());
        for (std::size_t i = 0; i < played.size(); ++i) {
            std::vector<std::int16_t> one = {reference[i]};
            // At 48 samples per ms, the change at 100 ms falls on sample 4800.
            Volume(i < 4800 ? 30 : 40).apply(one);
            ASSERT_EQ(played[i], one[0]) << "sample " << i;
        }
        // Silence would pass every comparison above, so the reference must also be loud.
        EXPECT_GT(*std::max_element(reference.begin(), reference.end()), 5000);
    }
}

}  // namespace
}  // namespace sk
