/*
 * Tune strings are parsed into programs and performed against a state, and the resulting notes are
 * compared as frequency, sounding units and silent units. The state holds octave, length, tempo
 * and articulation; parsing does not touch it, while performing updates it for the next tune.
 * Tests that join two tunes therefore share one state, and the others start from the defaults. The
 * expected durations fit 96000 / (tempo * length) units, with fractions dropped, split by the
 * articulation.
 */
#include "platform/tune_string.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "platform/failure.h"

namespace sk {

// Found by argument lookup, so they live beside the type; static keeps them to this test.
static bool operator==(const TuneNote& a, const TuneNote& b) {
    return a.frequency == b.frequency && a.soundUnits == b.soundUnits &&
           a.silentUnits == b.silentUnits;
}

static void PrintTo(const TuneNote& n, std::ostream* os) {
    *os << n.frequency << "Hz " << n.soundUnits << "+" << n.silentUnits;
}

namespace {

// The caller's state is both read and changed, so a second call continues with the settings of the
// first.
std::vector<TuneNote> play(std::string_view text, TuneState& state) {
    return performTune(parseTune(text), state);
}

// Starts from a fresh state: octave 4, length 4, tempo 120 and normal articulation, which make a
// plain C 1047 Hz for 175 + 25 units.
std::vector<TuneNote> play(std::string_view text) {
    TuneState state;
    return play(text, state);
}

constexpr const char* kTitleTune = "mn O0 l6 T255 FFGFFBFFA dded";
constexpr const char* kCreditsTune = "MLT200 o1l64cdefgabo2cdefgabo3cdefgabo4l5cl20cco3l8bagbl5a";

TEST(NotePitch, HalvesTheTopOctaveRoundingHalfUp) {
    // The twelve pitches of octave 6, from C to B. Lower octaves are these halved once per octave
    // with a single rounding at the end: F in octave 3 is 5588 / 8 = 698.5, which gives 699.
    const std::array<int, 12> top{4186, 4435, 4699, 4978, 5274, 5588,
                                  5920, 6272, 6645, 7040, 7459, 7902};
    for (int note = 0; note < 12; ++note) EXPECT_EQ(notePitch(note, 6), top[note]) << note;

    struct Case {
        int note;
        int octave;
        int hertz;
    };
    const Case cases[] = {
        {0, 0, 65},  {5, 0, 87},  {7, 0, 98},  {9, 0, 110},  {11, 0, 123}, {0, 3, 523},
        {2, 3, 587}, {4, 3, 659}, {5, 3, 699}, {7, 3, 784},  {9, 3, 880},  {11, 3, 988},
        {0, 2, 262}, {2, 2, 294}, {7, 2, 392}, {0, 4, 1047}, {9, 4, 1760}, {0, 5, 2093},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notePitch(c.note, c.octave), c.hertz) << c.note << " in octave " << c.octave;
    }
}

TEST(NotePitch, RejectsNotesAndOctavesOutOfRange) {
    // Notes run from 0 to 11 and octaves from 0 to 6; each call is one step outside one of those
    // limits.
    EXPECT_THROW(notePitch(12, 4), MachineFailure);
    EXPECT_THROW(notePitch(-1, 4), MachineFailure);
    EXPECT_THROW(notePitch(0, 7), MachineFailure);
    EXPECT_THROW(notePitch(0, -1), MachineFailure);
}

TEST(TuneString, PlaysQuarterNotesOfTheChosenOctaveAndTempo) {
    // 96000 / (255 * 4) is 94.1, so each note lasts 94 units. Seven eighths of that is 82.25, so
    // 82 sound and the remaining 12 are silent.
    const std::vector<TuneNote> expected{{262, 82, 12}, {294, 82, 12}, {392, 82, 12}};
    EXPECT_EQ(play("O2 T255 CDG"), expected);
}

TEST(TuneString, ANumberAfterANoteSetsOnlyThatNotesLength) {
    const std::vector<TuneNote> cs{{1047, 70, 10}, {1047, 140, 20}, {1047, 350, 50}};
    EXPECT_EQ(play("c10c5c2"), cs);
    // Only the middle note is shortened, to 80 units; the third returns to the default 200.
    const std::vector<TuneNote> ds{{1175, 175, 25}, {1175, 70, 10}, {1175, 175, 25}};
    EXPECT_EQ(play("dd10d"), ds);
}

TEST(TuneString, ArticulationDecidesHowMuchOfANoteSounds) {
    struct Case {
        const char* text;
        TuneNote note;
    };
    // Normal sounds 7/8 of the note, legato all of it and staccato 3/4. At T255 L64 a note has
    // just 5 units, so the sounding part is cut to 3 or 4 and silence takes the rest, keeping the
    // total exact.
    const Case cases[] = {
        {"MN C", {1047, 175, 25}},       {"ML C", {1047, 200, 0}},        {"MS C", {1047, 150, 50}},
        {"ms t255 l64 c", {1047, 3, 2}}, {"mn t255 l64 c", {1047, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(play(c.text), std::vector<TuneNote>{c.note});
    }
}

TEST(TuneString, RestsAreSilence) {
    // A rest has frequency 0 and no sounding part; its whole length is silence. At T200, p10 lasts
    // 96000 / 2000 = 48 units.
    const std::vector<TuneNote> expected{{523, 42, 6}, {523, 84, 12}, {523, 210, 30}, {0, 0, 48}};
    EXPECT_EQ(play("mno3t200 c10c5c2 p10"), expected);
    const std::vector<TuneNote> withDs{{523, 42, 6},   {523, 84, 12}, {523, 210, 30},
                                       {587, 105, 15}, {587, 42, 6},  {0, 0, 120}};
    EXPECT_EQ(play("mn o3t200 c10c5c2dd10 p4"), withDs);
}

TEST(TuneString, SettingsCarryOverFromTheTitleTune) {
    TuneState state;
    const std::vector<TuneNote> title = play(kTitleTune, state);
    ASSERT_EQ(title.size(), 13u);
    EXPECT_EQ(title.front(), (TuneNote{87, 54, 8}));
    EXPECT_EQ(title[5], (TuneNote{123, 54, 8}));
    EXPECT_EQ(title.back(), (TuneNote{73, 54, 8}));

    // Octave and tempo are set anew, but L6 and normal articulation remain from the title tune:
    // 96000 / (255 * 6) gives 62 units, split 54 + 8, where a fresh state would give 82 + 12.
    const std::vector<TuneNote> expected{{262, 54, 8}, {294, 54, 8}, {392, 54, 8}};
    EXPECT_EQ(play("O2 T255 CDG", state), expected);
}

TEST(TuneString, SettingsCarryOverFromTheCreditsMusic) {
    TuneState state;
    const std::vector<TuneNote> credits = play(kCreditsTune, state);
    // Three octaves of seven notes make 21, followed by three Cs in octave 4 and five notes in
    // octave 3.
    ASSERT_EQ(credits.size(), 29u);
    EXPECT_EQ(credits.front(), (TuneNote{131, 7, 0}));
    EXPECT_EQ(credits.back(), (TuneNote{880, 96, 0}));
    EXPECT_EQ(state.octave, 3);
    EXPECT_EQ(state.length, 5);
    EXPECT_EQ(state.tempo, 200);
    EXPECT_EQ(state.articulation, Articulation::Legato);

    // L5 and legato remain from the credits: 96000 / (255 * 5) gives 75 units with no silence.
    const std::vector<TuneNote> expected{{262, 75, 0}, {294, 75, 0}, {392, 75, 0}};
    EXPECT_EQ(play("O2 T255 CDG", state), expected);
}

TEST(TuneString, ParsingKeepsRunTogetherCommandsApart) {
    // Nothing separates ML from T200 or mn from o3, so the parser has to take exactly two letters
    // for an articulation and begin a new command after it.
    const TuneProgram program = parseTune("MLT200 mno3");
    ASSERT_EQ(program.ops.size(), 4u);
    EXPECT_EQ(program.ops[0].kind, TuneOp::Kind::Articulate);
    EXPECT_EQ(program.ops[0].articulation, Articulation::Legato);
    EXPECT_EQ(program.ops[1].kind, TuneOp::Kind::Tempo);
    EXPECT_EQ(program.ops[1].value, 200);
    EXPECT_EQ(program.ops[2].kind, TuneOp::Kind::Articulate);
    EXPECT_EQ(program.ops[2].articulation, Articulation::Normal);
    EXPECT_EQ(program.ops[3].kind, TuneOp::Kind::Octave);
    EXPECT_EQ(program.ops[3].value, 3);
}

TEST(TuneString, SharpsAndFlatsMoveANoteBySemitone) {
    // C sharp and D flat are the same 4435 Hz, and E flat is the pitch of D sharp, 4978 Hz.
    const std::vector<TuneNote> expected{
        {4435, 35, 5}, {4435, 35, 5}, {4435, 35, 5}, {4978, 35, 5}, {7459, 35, 5}};
    EXPECT_EQ(play("o6 l20 c# c+ d- e- a#"), expected);
}

TEST(TuneString, RejectsUnknownCommandsAndValuesOutOfRange) {
    // O, L, T and P need a number, and the out-of-range values sit just past each limit. Dotted
    // notes, N, the octave steps < and >, MB and MF are refused too. B# and C- would leave the
    // octave, so they are refused rather than carried into the next one.
    const char* const bad[] = {"O7",   "O",
                               "L0",   "L65",
                               "L",    "T31",
                               "T256", "T",
                               "P",    "P0",
                               "P65",  "C0",
                               "C65",  "M",
                               "MX",   "MB",
                               "MF",   "H",
                               "X",    "<",
                               ">",    "C.",
                               "N5",   "B#",
                               "C-",   "O99999999999999999999",
                               "C;"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            // Only parsing is called, so a bad tune is refused before any note is made or setting
            // changed.
            parseTune(text);
            ADD_FAILURE() << "accepted";
        } catch (const MachineFailure& failure) {
            EXPECT_STREQ(failure.what(), kIllegalFunctionCall);
        }
    }
    // The outermost accepted value of each command, the counterpart of the near misses above.
    EXPECT_NO_THROW(parseTune("O0 O6 L1 L64 T32 T255 P1 P64 C1 C64 ms"));
}

TEST(TuneString, ParsingLeavesTheStateAlone) {
    TuneState state;
    const TuneProgram program = parseTune("O2 L8 T200 ML");
    // Still the default octave, although the parsed text asks for 2; the change comes with
    // performTune.
    EXPECT_EQ(state.octave, 4);
    performTune(program, state);
    EXPECT_EQ(state.octave, 2);
    EXPECT_EQ(state.length, 8);
    EXPECT_EQ(state.tempo, 200);
    EXPECT_EQ(state.articulation, Articulation::Legato);
}

}  // namespace
}  // namespace sk
