/*
 * Turns a tune string into a list of commands, and that list into timed notes. Parsing checks each
 * number against its range and fails at the first bad one, so performing works on values already
 * checked. Performing walks the commands in order with a state the caller owns: settings change
 * it, notes and rests read it, so the same program can give other notes from another state.
 * Pitches are worked out from one table for the top octave.
 */
#include "platform/tune_string.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <optional>

#include "platform/command_scanner.h"

namespace sk {
namespace {

// Octave-6 frequencies in hertz, C to B by semitone; lower octaves halve them.
constexpr std::array<int, 12> kTopOctavePitches{4186, 4435, 4699, 4978, 5274, 5588,
                                                5920, 6272, 6645, 7040, 7459, 7902};
constexpr int kTopOctave = 6;

// The semitone of each note letter, A to G.
constexpr std::array<int, 7> kLetterSemitones{9, 11, 0, 2, 4, 5, 7};

struct Range {
    int least;
    int most;
};

constexpr Range kOctaves{0, kTopOctave};
constexpr Range kLengths{1, 64};
constexpr Range kTempos{32, 255};

// A note of length n at tempo t lasts kWholeNoteUnits / (t * n) units (a quarter note at 120 is
// half a second).
constexpr int kWholeNoteUnits = 96000;

// How much of its duration a note sounds in each articulation.
struct Fraction {
    int numerator;
    int denominator;
};

constexpr Fraction kNormalShare{7, 8};
constexpr Fraction kLegatoShare{1, 1};
constexpr Fraction kStaccatoShare{3, 4};

// The shortest note lasts 5 units, so every articulation sounds for at least one unit.
constexpr int kShortestNote = kWholeNoteUnits / (kTempos.most * kLengths.most);
// With 5 units, staccato sounds for 5 * 3 / 4 = 3 and normal for 5 * 7 / 8 = 4, both rounded down.
static_assert(kShortestNote * kStaccatoShare.numerator / kStaccatoShare.denominator >= 1);
static_assert(kShortestNote * kNormalShare.numerator / kNormalShare.denominator >= 1);

[[noreturn]] void fail() {
    CommandScanner::fail();
}

int checked(int value, Range range) {
    if (value < range.least || value > range.most) fail();
    return value;
}

// Unlike the length after a note, the number after a setting or a rest cannot be left out.
int requiredNumber(CommandScanner& in, Range range) {
    const std::optional<int> value = in.number();
    if (!value) fail();
    return checked(*value, range);
}

// A sharp or flat stays inside the octave: the game's tunes never need to cross it.
int parseSemitone(char letter, CommandScanner& in) {
    // The table starts at A, so C is entry 2 and gives semitone 0. The letter must be from A to G,
    // which parseCommand() has checked.
    int semitone = kLetterSemitones[letter - 'A'];
    if (in.accept('#') || in.accept('+')) {
        ++semitone;
    } else if (in.accept('-')) {
        --semitone;
    }
    // C flat would be -1 and B sharp 12; both fail here.
    return checked(semitone, {0, 11});
}

TuneOp parseNote(char letter, CommandScanner& in) {
    const int semitone = parseSemitone(letter, in);
    const std::optional<int> length = in.number();
    // A missing length is kept as 0, which duration() takes as the state's length. A written 0
    // cannot be mistaken for it, since kLengths begins at 1.
    return {.kind = TuneOp::Kind::Note,
            .note = semitone,
            .value = length ? checked(*length, kLengths) : 0};
}

TuneOp parseArticulation(CommandScanner& in) {
    TuneOp op{.kind = TuneOp::Kind::Articulate};
    switch (in.letter()) {
        case 'N':
            op.articulation = Articulation::Normal;
            break;
        case 'L':
            op.articulation = Articulation::Legato;
            break;
        case 'S':
            op.articulation = Articulation::Staccato;
            break;
        default:
            fail();
    }
    return op;
}

TuneOp parseSetting(TuneOp::Kind kind, Range range, CommandScanner& in) {
    return {.kind = kind, .value = requiredNumber(in, range)};
}

TuneOp parseCommand(CommandScanner& in) {
    const char letter = in.letter();
    if (letter >= 'A' && letter <= 'G') return parseNote(letter, in);
    switch (letter) {
        case 'O':
            return parseSetting(TuneOp::Kind::Octave, kOctaves, in);
        case 'L':
            return parseSetting(TuneOp::Kind::Length, kLengths, in);
        case 'T':
            return parseSetting(TuneOp::Kind::Tempo, kTempos, in);
        case 'P':
            return parseSetting(TuneOp::Kind::Rest, kLengths, in);
        case 'M':
            return parseArticulation(in);
        default:
            fail();
    }
}

Fraction soundingShare(Articulation articulation) {
    switch (articulation) {
        case Articulation::Legato:
            return kLegatoShare;
        case Articulation::Staccato:
            return kStaccatoShare;
        case Articulation::Normal:
            break;
    }
    return kNormalShare;
}

// Needs a nonzero tempo and length in the state, as the defaults and all parsed values are. Tempo
// 120 and length 4 give 96000 / 480 = 200 units; other divisions round down.
int duration(const TuneState& state, int explicitLength) {
    const int length = explicitLength != 0 ? explicitLength : state.length;
    return kWholeNoteUnits / (state.tempo * length);
}

TuneNote playNote(const TuneOp& op, const TuneState& state) {
    const int units = duration(state, op.value);
    const Fraction share = soundingShare(state.articulation);
    // Multiplying first keeps the fraction: 200 units at 7/8 sound for 175. The silence is what
    // remains, 25, so the two parts add up to the whole duration however the division rounds.
    const int sounding = units * share.numerator / share.denominator;
    return {notePitch(op.note, state.octave), sounding, units - sounding};
}

void perform(const TuneOp& op, TuneState& state, std::vector<TuneNote>& notes) {
    switch (op.kind) {
        case TuneOp::Kind::Note:
            notes.push_back(playNote(op, state));
            break;
        case TuneOp::Kind::Rest:
            // A rest is silent for its full length, whatever the articulation.
            notes.push_back({0, 0, duration(state, op.value)});
            break;
        case TuneOp::Kind::Octave:
            state.octave = op.value;
            break;
        case TuneOp::Kind::Length:
            state.length = op.value;
            break;
        case TuneOp::Kind::Tempo:
            state.tempo = op.value;
            break;
        case TuneOp::Kind::Articulate:
            state.articulation = op.articulation;
            break;
    }
}

}  // namespace

TuneProgram parseTune(std::string_view text) {
    TuneProgram program;
    CommandScanner in(text);
    while (!in.atEnd()) program.ops.push_back(parseCommand(in));
    return program;
}

std::vector<TuneNote> performTune(const TuneProgram& program, TuneState& state) {
    std::vector<TuneNote> notes;
    for (const TuneOp& op : program.ops) perform(op, state, notes);
    return notes;
}

int notePitch(int note, int octave) {
    checked(note, {0, 11});
    // A in octave 4 has a shift of 2, so (7040 + 2) >> 2 = 1760. In octave 6 the shift and the
    // rounding term are both 0 and the table's value stands.
    const int shift = kTopOctave - checked(octave, kOctaves);
    // Halving `shift` times, rounded half up.
    return (kTopOctavePitches[note] + (1 << shift) / 2) >> shift;
}

}  // namespace sk
