#pragma once

#include <string_view>
#include <vector>

namespace sk {

enum class Articulation { Normal, Legato, Staccato };

// The tune state persists from one tune to the next for the whole run.
struct TuneState {
    int octave = 4;
    int length = 4;
    int tempo = 120;
    Articulation articulation = Articulation::Normal;
};

// One command of a tune string.
struct TuneOp {
    enum class Kind { Note, Rest, Octave, Length, Tempo, Articulate };
    Kind kind = Kind::Note;
    int note = 0;   // 0 = C ... 11 = B, for Kind::Note
    int value = 0;  // explicit length (0 = default length) for Note and Rest; the octave, length
                    // or tempo for the setting commands
    Articulation articulation = Articulation::Normal;  // for Kind::Articulate
};

// A parsed tune string; parse each distinct string once and keep the result.
struct TuneProgram {
    std::vector<TuneOp> ops;
};

// Parses a tune string. Throws MachineFailure("Illegal function call") for a letter that is not
// a command or a value out of range.
TuneProgram parseTune(std::string_view text);

// One sound of a performed tune: `frequency` hertz (0 for a rest) for `soundUnits`, then
// `silentUnits` of silence (units of 1/400 second).
struct TuneNote {
    int frequency = 0;
    int soundUnits = 0;
    int silentUnits = 0;
};

// Performs a parsed tune from the given state, which it updates as the tune's commands say.
std::vector<TuneNote> performTune(const TuneProgram& program, TuneState& state);

// The pitch in hertz of a note (0 = C ... 11 = B) in an octave from 0 to 6.
int notePitch(int note, int octave);

}  // namespace sk
