/*
 * Drives a Machine on a headless host and checks what a program would notice: the screen, the
 * tones sent to the speaker, the keys read and the passing of time. The fixture builds a fresh
 * machine for a test, and a test that needs typed keys calls start again with a key script.
 * Machine time moves on as commands run, so tests that wait plot points until now() has come far
 * enough. Text rows and columns count from 1, pixels from 0.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include "platform/cost_table.h"
#include "platform/failure.h"
#include "platform/host/headless/headless_host.h"
#include "platform/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/tone_log.h"

namespace sk {
namespace {

using test::ToneLog;

// Members are destroyed in reverse order, so the machine goes before the log, speaker and host it
// was set up with.
struct MachineFixture : ::testing::Test {
    HeadlessHost host;
    Speaker speaker;
    ToneLog log;
    std::unique_ptr<Machine> machine;

    // SetUp has already run this with an empty script; a second call replaces the machine but
    // keeps the same host, speaker and log.
    void start(const std::string& keys = "") {
        MachineSetup setup;
        setup.keys = parseKeyScript(keys, "test").events;
        machine = std::make_unique<Machine>(host, speaker, setup);
        speaker.addListener(&log);
    }
    void SetUp() override { start(); }
    // The log is destroyed before the speaker, so it is taken off the listeners first.
    void TearDown() override { speaker.removeListener(&log); }
    const Screen& screen() const { return machine->screen(); }
    // Trailing blanks are dropped here: a printed " 7 " reads back as " 7". Tests that care about
    // them use screen().rowText instead.
    std::string row(int r) const { return test::rowText(screen(), r); }
};

using Text = MachineFixture;

TEST_F(Text, PrintsNumbersWithSignAndTrailingSpace) {
    machine->setScreenMode(13);
    // A number that is not negative has a blank in the sign's place, a fraction loses its leading
    // zero, and 12345678 is rounded to seven digits and shown with an exponent.
    const std::pair<float, const char*> cases[] = {
        {0, " 0 "}, {-3, "-3 "}, {2.5f, " 2.5 "}, {0.5f, " .5 "}, {12345678, " 1.234568E+07 "}};
    for (const auto& [value, text] : cases) {
        machine->locate(22, 20);
        machine->printNumber(value, LineEnd::Stay);
        const std::string expected = text;
        const auto printed = screen().rowText(22).substr(19, expected.size());
        EXPECT_EQ(printed, expected) << value;
    }
}

// Printing starts in column 30 with the blank for the sign, which puts the digit itself in column
// 31.
TEST_F(Text, PrintsALevelDigitInColumn31) {
    machine->setScreenMode(13);
    machine->locate(22, 30);
    machine->printNumber(3, LineEnd::Newline);
    EXPECT_EQ(screen().rowText(22).substr(29, 3), " 3 ");
}

// The 38 characters would run from column 10 to 47, past the 40 of this mode, so the whole text
// moves to row 5. Its 28 blanks come first there, which puts the word at offset 28 and leaves row
// 4 empty.
TEST_F(Text, WrapsATextThatDoesNotFitBeforePrintingIt) {
    machine->setScreenMode(13);
    machine->locate(4, 10);
    machine->printText(std::string(28, ' ') + "HIGH-SCORE", LineEnd::Newline);
    EXPECT_EQ(screen().rowText(5).substr(28, 10), "HIGH-SCORE");
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(screen().cursorRow, 6);
    EXPECT_EQ(screen().cursorColumn, 1);
}

TEST_F(Text, ScrollsWhenPrintingPastTheLastRow) {
    machine->setScreenMode(13);
    for (int n = 1; n <= 30; ++n) machine->printNumber(static_cast<float>(n), LineEnd::Newline);
    // 30 lines and the cursor's empty row: the first six have scrolled away.
    EXPECT_EQ(row(1), " 7");
    EXPECT_EQ(row(24), " 30");
    EXPECT_EQ(row(25), "");
    EXPECT_EQ(screen().cursorRow, 25);
    EXPECT_EQ(screen().pixel(0, 199), 0);
}

// Colour and cursor are moved off their defaults first, so that the reset by the second mode
// change can be seen.
TEST_F(Text, ModeChangeResetsTheTextState) {
    machine->setScreenMode(13);
    machine->setColour(4);
    machine->locate(5, 5);
    machine->setScreenMode(12);
    EXPECT_EQ(screen().width(), 640);
    EXPECT_EQ(screen().height(), 480);
    EXPECT_EQ(screen().foreground, 15);
    EXPECT_EQ(screen().cursorRow, 1);
    EXPECT_EQ(screen().cursorColumn, 1);
    EXPECT_THROW(machine->locate(31, 1), MachineFailure);
    EXPECT_THROW(machine->setScreenMode(9), MachineFailure);
    EXPECT_THROW(machine->setColour(16), MachineFailure);
}

using Graphics = MachineFixture;

// Counts pixels of any colour but 0, so figures that cross in the row do not disturb the count.
int litWidth(const Screen& s, int y) {
    int count = 0;
    for (int x = 0; x < s.width(); ++x) count += s.pixel(x, y) != 0;
    return count;
}

// On 320x200 the default aspect is 4/3 * 200/320, about 0.83. Radius 10 stays 10 across, giving 2
// * 10 + 1 = 21 columns, and becomes 8 down, giving 17 rows from 92.
TEST_F(Graphics, CircleWithTheDefaultAspectIsFlatterThanWide) {
    machine->setScreenMode(13);
    machine->circle(100, 100, 10, 14);
    int left = 999, right = -1, top = 999, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (screen().pixel(x, y) == 14) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_EQ(right - left + 1, 21);
    EXPECT_EQ(bottom - top + 1, 17);
    EXPECT_EQ(left, 90);
    EXPECT_EQ(top, 92);
}

// 10 / 1.25 is 8, so the circle reaches from x 42 to 58; the two zero checks look one pixel
// outside it.
TEST_F(Graphics, AspectAboveOneShrinksTheWidth) {
    machine->setScreenMode(13);
    machine->circle(50, 50, 10, 15, 1.25f);  // vertical radius 10, horizontal 10 / 1.25
    EXPECT_EQ(screen().pixel(50, 40), 15);
    EXPECT_EQ(screen().pixel(50, 60), 15);
    EXPECT_EQ(screen().pixel(58, 50), 15);
    EXPECT_EQ(screen().pixel(42, 50), 15);
    EXPECT_EQ(screen().pixel(59, 50), 0);
    EXPECT_EQ(screen().pixel(50, 39), 0);
}

// The circle and the sprite lie wholly outside and need only return. The diagonal runs through
// (100, 100), and the filled box keeps its part up to the screen's corner.
TEST_F(Graphics, ClipsFiguresFarOutsideTheScreen) {
    machine->setScreenMode(13);
    machine->line(-100000, 10, 100000, 10, 2, LineKind::Segment);
    machine->line(-5e6f, -5e6f, 5e6f, 5e6f, 3, LineKind::Segment);
    machine->line(300, 190, 5000, 5000, 4, LineKind::FilledBox);
    machine->circle(-50, -50, 10, 5);
    machine->drawSpriteAt(1e7f, 100, "R30D30");
    EXPECT_EQ(litWidth(screen(), 10), 320);
    EXPECT_EQ(screen().pixel(100, 100), 3);
    EXPECT_EQ(screen().pixel(319, 199), 4);
}

TEST_F(Graphics, BoxesFillAndOutline) {
    machine->setScreenMode(13);
    machine->line(30, 170, 39, 175, 14, LineKind::FilledBox);
    machine->line(5, 5, 315, 160, 15, LineKind::Box);
    EXPECT_EQ(screen().pixel(30, 170), 14);
    EXPECT_EQ(screen().pixel(39, 175), 14);
    EXPECT_EQ(screen().pixel(40, 175), 0);
    EXPECT_EQ(screen().pixel(5, 100), 15);
    EXPECT_EQ(screen().pixel(315, 100), 15);
    EXPECT_EQ(screen().pixel(100, 100), 0);
    // Both ends belong to the box: 315 - 5 + 1 = 311.
    EXPECT_EQ(litWidth(screen(), 5), 311);
}

// The start pixel is plotted before the string is followed. BR2 then moves to x 102 without
// drawing, so 101 stays empty; R2 draws on to 104 in colour 4, and D2 goes down from there in
// colour 9.
TEST_F(Graphics, SpriteStartsWithAPlotInTheForegroundColour) {
    machine->setScreenMode(13);
    machine->setColour(4);
    machine->drawSpriteAt(100, 50, "BR2 R2 C9 D2");
    EXPECT_EQ(screen().pixel(100, 50), 4);
    EXPECT_EQ(screen().pixel(101, 50), 0);
    EXPECT_EQ(screen().pixel(103, 50), 4);
    EXPECT_EQ(screen().pixel(104, 52), 9);
    EXPECT_THROW(machine->drawSpriteAt(0, 0, "Z"), MachineFailure);
}

using Sound = MachineFixture;

TEST_F(Sound, ToneDurationsBecomeUnitsOfA400thSecond) {
    // A tick is 1/18.2 s, or 400 / 18.2 = 21.98 units, and the length is rounded to the nearest
    // unit: half a tick is 10.99, so 11.
    const std::pair<float, MachineTime> cases[] = {{0.1f, 2}, {0.5f, 11}, {1, 22}, {2, 44}};
    for (const auto& [ticks, units] : cases) {
        log.tones.clear();
        machine->tone(440, ticks);
        ASSERT_EQ(log.tones.size(), 1u);
        EXPECT_EQ(log.tones[0].end - log.tones[0].start, units * kSoundUnit) << ticks;
        EXPECT_EQ(log.tones[0].frequency, 440);
    }
}

// A tone started in silence returns while it still sounds; the next one holds the program until
// the first has ended, then follows it without a gap.
TEST_F(Sound, ASecondToneWaitsForTheFirstAndSilenceDoesNot) {
    machine->tone(100, 0.01f);  // rounds to no units: plays nothing
    EXPECT_TRUE(log.tones.empty());
    const MachineTime before = machine->now();
    machine->tone(100, 2);
    EXPECT_LT(machine->now() - before, kMillisecond);  // returns at once after silence
    machine->tone(200, 1);
    ASSERT_EQ(log.tones.size(), 2u);
    EXPECT_EQ(log.tones[1].start, log.tones[0].end);
    EXPECT_GE(machine->now(), log.tones[0].end);
    machine->tone(300, 0);  // stops the sound
    ASSERT_EQ(log.silences.size(), 1u);
    EXPECT_THROW(machine->tone(36, 1), MachineFailure);
}

// At 255 quarter notes a minute a note takes 60 / 255 s, about 94 units, of which seven eighths,
// 82, sound. The tune starts where the earlier tone ends, so its notes are entries 1 to 3 of the
// log.
TEST_F(Sound, TuneHoldsTheProgramUntilItsEnd) {
    machine->tone(100, 1);
    const MachineTime toneEnd = log.tones[0].end;
    machine->playTune("O2 T255 CDG");
    ASSERT_EQ(log.tones.size(), 4u);
    const int pitches[] = {262, 294, 392};
    for (int i = 0; i < 3; ++i) {
        const auto& note = log.tones[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(note.frequency, pitches[i]);
        EXPECT_EQ(note.end - note.start, 82 * kSoundUnit);
        EXPECT_EQ(note.start, toneEnd + i * 94 * kSoundUnit);
    }
    EXPECT_GE(machine->now(), toneEnd + 3 * 94 * kSoundUnit);
    EXPECT_EQ(machine->tuneState().octave, 2);
}

using Keys = MachineFixture;

// Nothing is read until all the keys have arrived, so the queue fills at "o" and the other letters
// and Left are lost. An empty string from pollKey means no key is waiting.
TEST_F(Keys, QueueHoldsFifteenKeysAndDropsTheRest) {
    start("10 \"abcdefghijklmnopqrst\"\n20 Left\n");
    while (machine->now() < 30 * kMillisecond) machine->plot(0, 0);
    std::string read;
    for (std::string key = machine->pollKey(); !key.empty(); key = machine->pollKey()) read += key;
    EXPECT_EQ(read, "abcdefghijklmno");
}

TEST_F(Keys, ExtendedKeysAreCharacterZeroAndTheScanCode) {
    start("5 Left\n");
    while (machine->now() < 10 * kMillisecond) machine->plot(0, 0);
    const std::string key = machine->pollKey();
    ASSERT_EQ(key.size(), 2u);
    EXPECT_EQ(key[0], '\0');
    EXPECT_EQ(key[1], 'K');
}

// Two backspaces take back "1x". "ab" is no number and 40000 is above the 32767 a 16-bit value
// holds, so both are refused and the prompt appears again on a new row; -7 is accepted.
TEST_F(Keys, LineInputEditsAndRetriesTextThatIsNotANumber) {
    start(
        "10 \"1x\"\n20 Backspace\n30 Backspace\n40 \"ab\"\n50 Enter\n60 \"40000\"\n70 Enter\n80 "
        "\"-7\"\n90 Enter\n");
    machine->setScreenMode(13);
    std::int16_t value = 0;
    machine->inputLine("?", value);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(row(1), "?ab");
    EXPECT_EQ(row(2), "Redo from start");
    EXPECT_EQ(row(3), "?40000");
    EXPECT_EQ(row(4), "Redo from start");
    EXPECT_EQ(row(5), "?-7");
    EXPECT_EQ(screen().cursorRow, 6);
}

// Enter alone overwrites the 5 with 0. The blank after "No" stays in the string, though row() does
// not show it.
TEST_F(Keys, EmptyLineGivesZeroAndTextIsKeptAsTyped) {
    start("10 Enter\n20 \"No \"\n30 Enter\n");
    float number = 5;
    machine->inputLine("", number);
    EXPECT_EQ(number, 0);
    std::string text;
    machine->inputLine("Sound y/n", text);
    EXPECT_EQ(text, "No ");
    EXPECT_EQ(row(2), "Sound y/nNo");
}

// From a graphics mode the message goes to a fresh text screen, in its grey; on the text screen
// it follows what stands there, from the next row, in the colour of the moment.
TEST_F(Keys, FailureScreenShowsTheMessageOnTheTextScreenAndWaitsForAnyKey) {
    const std::string message = "File not found", hit = "Hit any key to return to system";
    struct Case {
        int mode;  // 0: the text screen the program starts in
        std::vector<std::string> rows;
        int messageRow, colour;
    };
    // In the graphics cases "12" and colour 2 vanish with the mode change. In the last case "12"
    // holds row 1, so the message starts on row 2 in colour 2.
    const Case cases[] = {
        {13, {message, hit, ""}, 1, 7},
        {12, {message, hit, ""}, 1, 7},
        {0, {"12", message, hit, ""}, 2, 2},
    };
    for (const Case& c : cases) {
        start("500 x\n");
        if (c.mode != 0) machine->setScreenMode(c.mode);
        machine->setColour(2);
        machine->printText("12", LineEnd::Stay);
        machine->showFailure(message);
        EXPECT_EQ(screen().mode(), ScreenMode::Text) << c.mode;
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(row(static_cast<int>(r) + 1), c.rows[r]) << c.mode << " row " << r + 1;
        EXPECT_EQ(screen().characterColourAt(c.messageRow, 1), c.colour) << c.mode;
        // The key comes at 500 ms, so an earlier return would mean the failure screen had not
        // waited for it.
        EXPECT_GE(machine->now(), 500 * kMillisecond);
    }
}

using Time = MachineFixture;

TEST_F(Time, TimerFiresOnceASecondAfterArming) {
    machine->armSecondTimer();
    const MachineTime armed = machine->now();
    EXPECT_FALSE(machine->secondTimerFired());  // not yet enabled
    machine->enableTimer();
    // Stops a millisecond short of the second, so that the time one plot takes cannot carry a
    // check past the moment of firing.
    while (machine->now() < armed + kSecond - kMillisecond) {
        EXPECT_FALSE(machine->secondTimerFired());
        machine->plot(0, 0);
    }
    while (!machine->secondTimerFired()) machine->plot(0, 0);
    EXPECT_GE(machine->now(), armed + kSecond);
    machine->plot(0, 0);
    // Asking clears the firing: once reported, it is not reported again until another second is
    // up.
    EXPECT_FALSE(machine->secondTimerFired());
}

TEST_F(Time, SameSeedGivesTheSameSequence) {
    machine->seedRandom(43200.5f);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) first.push_back(machine->random());
    // Seeding again must restart the sequence, not carry on from the hundredth number.
    machine->seedRandom(43200.5f);
    for (int i = 0; i < 100; ++i) {
        const float value = machine->random();
        EXPECT_EQ(value, first[static_cast<std::size_t>(i)]);
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
    machine->seedRandom(43201.0f);
    EXPECT_NE(machine->random(), first[0]);
}

TEST_F(Time, ClockHasTickResolution) {
    MachineSetup setup;
    setup.clockSeconds = 3600;
    Machine clocked(host, speaker, setup);
    const float seconds = clocked.secondsSinceMidnight();
    // The clock moves in steps of 1/18.2 s, so the time read may lie up to one tick behind the
    // 3600 set, but not ahead of it.
    EXPECT_GE(seconds, 3600 - 1 / 18.2f);
    EXPECT_LE(seconds, 3600.0f);
}

}  // namespace
}  // namespace sk
