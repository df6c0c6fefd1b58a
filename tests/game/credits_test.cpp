#include "shell/credits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace sk
