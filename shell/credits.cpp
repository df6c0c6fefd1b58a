#include "shell/credits.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

namespace sk {

namespace {

// The three kinds of step the credits are built from.
struct Colour {
    int colour;
};
struct Line {
    std::string_view text;
};
struct Jingle {
    std::string_view tune;
};
using CreditsStep = std::variant<Colour, Line, Jingle>;

constexpr std::string_view kShortJingle = "mno3t200 c10c5c2 p10";
constexpr std::string_view kLongJingle = "mn o3t200 c10c5c2dd10 p4";
constexpr std::string_view kFinale = "MLT200 o1l64cdefgabo2cdefgabo3cdefgabo4l5cl20cco3l8bagbl5a";
// The designer and the programmer are credited with the same line.
constexpr std::string_view kMakers = " the Skordavane project";

// Top to bottom; the jingles hold the screen between its lines while they play.
constexpr std::array<CreditsStep, 28> kCreditsSteps = {{
    Colour{9},
    Line{"       CREDITS:"},
    Jingle{kShortJingle},
    Line{""},
    Colour{15},
    Line{"Designed by:"},
    Jingle{kLongJingle},
    Line{kMakers},
    Line{""},
    Line{""},
    Line{"Programmed by: "},
    Jingle{kLongJingle},
    Line{kMakers},
    Line{""},
    Line{" Faults: tell the Skordavane project"},
    Line{""},
    Line{""},
    Colour{10},
    Line{"Special thanks: "},
    Jingle{kShortJingle},
    Line{""},
    Colour{14},
    Jingle{kShortJingle},
    Line{"Thanks: SDL, for window and sound"},
    Line{"        libpng, for the screenshots"},
    Line{"        the VGA console fonts"},
    Line{"        GoogleTest, for the tests"},
    Jingle{kFinale},
}};

// Carries out one step; jingles are heard only while sound is on.
struct StepRunner {
    Machine& machine;
    bool soundOn;

    void operator()(Colour step) const { machine.setColour(step.colour); }
    void operator()(Line step) const { machine.printText(step.text, LineEnd::Newline); }
    void operator()(Jingle step) const {
        if (soundOn) machine.playTune(step.tune);
    }
};

}  // namespace

NextScreen showCredits(Machine& machine, const SharedState& shared) {
    machine.clearScreen();
    machine.setScreenMode(13);
    const StepRunner runner{machine, shared.soundOn()};
    for (const CreditsStep& step : kCreditsSteps) std::visit(runner, step);
    std::int16_t unused = 0;
    machine.inputLine("", unused);
    return NextScreen::Quit;
}

}  // namespace sk
