/*
 * Runs the title screen on a simulated machine and checks the text, colours, pixels, cursor, tones
 * and state it leaves behind. One group of tests shares a fixture whose title is still waiting for
 * Enter, so the picture can be read. The others build a run from a key script, a starting state
 * and a clock time, then look at the next screen returned and the shared state afterwards. Most
 * runs switch sound off first, because with it on the tune plays before the input line is read.
 */
#include "shell/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/shell_machine.h"

namespace sk {
namespace {

using test::ShellMachine;

// Parentheses matter here: braces would pick the initializer-list constructor and give a
// two-character string.
std::string spaces(int count) {
    return std::string(count, ' ');
}

// The first printed character of a row, or 0 for an empty row.
int firstColumn(const Screen& screen, int row) {
    // Columns count from 1, which leaves 0 free to mean that nothing was found.
    for (int column = 1; column <= screen.geometry().columns; ++column)
        if (screen.characterAt(row, column) != ' ') return column;
    return 0;
}

// The title waiting for Enter, switched off before anyone presses it.
struct WaitingTitle : ::testing::Test {
    // The key script is empty, so the title draws everything and is still waiting when run()
    // returns.
    void SetUp() override {
        shared.soundOff = 10;
        shell.run([&](Machine& m) { return showTitle(m, shared); });
    }
    const Screen& screen() const { return shell.machine.screen(); }

    ShellMachine shell{"", 1000};
    SharedState shared;
};

TEST_F(WaitingTitle, FillsRowsOneToTwentySixInTheirColours) {
    struct Row {
        int row;
        int colour;  // of the row's first character
        std::string text;
    };
    // Indents are one less than the column found: 31 spaces put the S of row 1 in column 32, and
    // that is the cell whose colour is compared.
    const Row rows[] = {
        {1, 15, spaces(31) + "SKORDAVANE"},
        {2, 15, spaces(33) + "PELVOX"},
        {3, 15, spaces(31) + "ZEVIDOZO$!!!"},
        {9, 2, spaces(17) + "Created and worked on since early 1999"},
        {11, 14, spaces(9) + "P1 CONTROLS:"},
        {13, 14, spaces(9) + chr(24) + " = FIRE UP" + spaces(20) + "k   = Reset"},
        {14, 14, spaces(9) + chr(25) + " = FIRE DOWN" + spaces(18) + "s   = Toggle Sound"},
        {15, 14, spaces(9) + chr(17) + " = MOVE LEFT" + spaces(18) + "+/- = Speed +/-"},
        {16, 14,
         spaces(9) + chr(16) + " = MOVE RIGHT" + spaces(17) + "r   = Reset Scores on Board"},
        {17, 14, spaces(9) + "SPC = FIRE" + spaces(21) + "c   = Credits"},
        {18, 14, "PLOT:"},
        {19, 14, "A Ninja Goat has stolen the world's supply of roast cheekens."},
        {20, 14, "He plans to build houses with them, so he can develop"},
        {21, 14, "a meowing Zippo Cigarette Lighter."},
        {22, 14, "Which he will then rub in his beard, whilst it meows loudly."},
        {23, 14, "Stop him, for the sake of the President's daughter!!!"},
        {25, 14, "RULES:"},
        {26, 4, "Avoid losing mini games for high score."},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(shell.row(r.row), r.text) << r.row;
        EXPECT_EQ(screen().characterColourAt(r.row, firstColumn(screen(), r.row)), r.colour)
            << r.row;
    }
    // Row 27 is where the input is typed, so it must still be blank here.
    for (int row : {4, 5, 10, 12, 24, 27}) EXPECT_EQ(shell.row(row), "") << row;
    EXPECT_EQ(screen().mode(), ScreenMode::Mode12);
}

TEST_F(WaitingTitle, IndentsItsThreeGreenCreditLines) {
    // Spaces before the text of rows 6, 7 and 8; an indent of 21 means the first character stands
    // in column 22.
    const int indents[] = {21, 17, 10};
    for (int i = 0; i < 3; ++i) {
        const int row = 6 + i;
        EXPECT_EQ(firstColumn(screen(), row), indents[i] + 1) << row;
        EXPECT_EQ(screen().characterColourAt(row, indents[i] + 1), 2) << row;
    }
}

TEST_F(WaitingTitle, WaitsForEnterOnRowTwentySeven) {
    EXPECT_EQ(screen().cursorRow, 27);
    EXPECT_EQ(screen().cursorColumn, 1);
}

TEST_F(WaitingTitle, DrawsTwoFiguresThatMirrorEachOtherBesideTheThirdLine) {
    int drawn = 0;
    bool coloursDiffer = false;
    // The two centres, 355 and 235, mirror about x = 295. With dx = 10 the pixels compared are 365
    // and 225. Only drawn against undrawn has to match, since the figures may differ in colour.
    for (int y = 10; y < 70; ++y) {
        for (int dx = -10; dx <= 10; ++dx) {
            const int right = screen().pixel(355 + dx, y);
            const int left = screen().pixel(235 - dx, y);
            EXPECT_EQ(right != 0, left != 0) << "dx " << dx << ", y " << y;
            drawn += right != 0;
            coloursDiffer |= right != left;
        }
    }
    // Two blank areas would also mirror each other, so some pixels must really be drawn.
    EXPECT_GT(drawn, 20);
    EXPECT_TRUE(coloursDiffer);
}

// Runs the title on its own: the keys typed, the shared state it starts from.
struct TitleRun {
    // The title runs inside the constructor, so a test only reads results. `shared` is the title's
    // own working copy; the caller's `start` stays as it was and can serve several runs.
    TitleRun(const std::string& keys, SharedState start, int clockSeconds = 12 * 3600)
        : shell(keys, {}, clockSeconds), shared(std::move(start)) {
        next = shell.run([&](Machine& m) { return showTitle(m, shared); });
    }
    ShellMachine shell;
    SharedState shared;
    std::optional<NextScreen> next;
};

SharedState silent() {
    SharedState shared;
    shared.soundOff = 10;
    return shared;
}

TEST(TitleScreen, EnterOpensTheMenuOnTheFirstMinigameAtLevelOne) {
    SharedState start = silent();
    // All three values differ from the expected 6, 1 and 0, so the test passes only if the title
    // resets them itself.
    start.menuCursorRow = 14;
    start.level = 3;
    start.upDownRequest = 2;
    // A bare Enter and a typed number must both be accepted, with the same result.
    for (const char* keys : {"100 Enter", "100 \"42\"\n+10 Enter"}) {
        TitleRun run(keys, start);
        EXPECT_EQ(run.next, NextScreen::Menu) << keys;
        EXPECT_EQ(run.shared.menuCursorRow, 6) << keys;
        EXPECT_EQ(run.shared.level, 1) << keys;
        EXPECT_EQ(run.shared.upDownRequest, 0) << keys;
    }
}

TEST(TitleScreen, AsksAgainAfterTextThatIsNotANumber) {
    TitleRun run("100 \"abc\"\n+10 Enter", silent());
    // No next screen means the title is still waiting after the script ran out, now with its
    // cursor on row 29, below the message.
    EXPECT_FALSE(run.next);
    EXPECT_EQ(run.shell.row(27), "abc");
    EXPECT_EQ(run.shell.row(28), "Redo from start");
    EXPECT_EQ(run.shell.machine.screen().cursorRow, 29);
}

TEST(TitleScreen, PlaysItsTuneWithSoundOnAndOnlyThenReadsTheLine) {
    // A default state leaves sound on, unlike silent().
    SharedState start;
    TitleRun run("100 Enter", start);
    ASSERT_EQ(run.next, NextScreen::Menu);

    // Octave 0 at tempo 255: sixth-notes of 62 units, of which 54 sound.
    const std::vector<int> hertz = {87, 87, 98, 87, 87, 123, 87, 87, 110, 73, 73, 82, 73};
    // Stops the test on a wrong count, as the loop indexes both lists together.
    ASSERT_EQ(run.shell.tones.size(), hertz.size());
    for (std::size_t i = 0; i < hertz.size(); ++i) {
        const ToneSegment& tone = run.shell.tones[i];
        EXPECT_EQ(tone.frequency, hertz[i]) << i;
        EXPECT_EQ(tone.end - tone.start, 54 * kSoundUnit) << i;
        // Starts are measured from the first tone, so time spent before the tune does not matter.
        // Note 2 must start 124 units in, and the last, note 12, at 744.
        EXPECT_EQ(tone.start - run.shell.tones[0].start,
                  static_cast<MachineTime>(i) * 62 * kSoundUnit)
            << i;
    }
    // The last note's silent 8 units must pass too before the title goes on.
    EXPECT_GE(run.shell.machine.now(), run.shell.tones.back().start + 62 * kSoundUnit);
}

TEST(TitleScreen, IsSilentWhenSoundWasRefused) {
    TitleRun run("100 Enter", silent());
    EXPECT_EQ(run.next, NextScreen::Menu);
    EXPECT_TRUE(run.shell.tones.empty());
}

TEST(TitleScreen, SeedsTheRandomSequenceWithTheClock) {
    auto firstRandom = [](int clockSeconds) {
        TitleRun run("100 Enter", silent(), clockSeconds);
        // Draws the first number after the title has ended, which depends on the seed the title
        // set.
        return run.shell.machine.random();
    };
    EXPECT_EQ(firstRandom(8 * 3600), firstRandom(8 * 3600));
    EXPECT_NE(firstRandom(8 * 3600), firstRandom(9 * 3600));
}

}  // namespace
}  // namespace sk
