#include "shell/credits.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

namespace sk {

namespace {

// The three kinds of step the credits are built from.
struct SetColour {
    int colour;
};
struct PrintLine {
    std::string_view text;
};
struct PlayJingle {
    std::string_view tune;
};
using CreditsStep = std::variant<SetColour, PrintLine, PlayJingle>;

constexpr std::string_view kShortJingle = "mno3t200 c10c5c2 p10";
constexpr std::string_view kLongJingle = "mn o3t200 c10c5c2dd10 p4";
constexpr std::string_view kFinale = "MLT200 o1l64cdefgabo2cdefgabo3cdefgabo4l5cl20cco3l8bagbl5a";
// The designer and the programmer are credited with the same line.
constexpr std::string_view kMakers = " the Skordavane project";

// Top to bottom; the jingles hold the screen between its lines while they play.
constexpr std::array<CreditsStep, 28> kCreditsSteps = {{
    SetColour{9},
    PrintLine{"       CREDITS:"},
    PlayJingle{kShortJingle},
    PrintLine{""},
    SetColour{15},
    PrintLine{"Designed by:"},
    PlayJingle{kLongJingle},
    PrintLine{kMakers},
    PrintLine{""},
    PrintLine{""},
    PrintLine{"Programmed by: "},
    PlayJingle{kLongJingle},
    PrintLine{kMakers},
    PrintLine{""},
    PrintLine{" Faults: tell the Skordavane project"},
    PrintLine{""},
    PrintLine{""},
    SetColour{10},
    PrintLine{"Special thanks: "},
    PlayJingle{kShortJingle},
    PrintLine{""},
    SetColour{14},
    PlayJingle{kShortJingle},
    PrintLine{"Thanks: SDL, libpng, for a window"},
    PrintLine{"        Emscripten, for the browser"},
    PrintLine{"        the VGA console fonts"},
    PrintLine{"        GoogleTest, for the tests"},
    PlayJingle{kFinale},
}};

// Carries out one step; jingles are heard only while sound is on.
struct StepRunner {
    Machine& machine;
    bool soundOn;

    void operator()(SetColour step) const { machine.setColour(step.colour); }
    void operator()(PrintLine step) const { machine.printText(step.text, LineEnd::Newline); }
    void operator()(PlayJingle step) const {
        if (soundOn) machine.playTune(step.tune);
    }
};

}  // namespace

NextScreen showCredits(Machine& machine, const SharedState& shared) {
    machine.clearScreen();
    machine.setScreenMode(13);
    const StepRunner runner{machine, shared.soundOn()};
    for (const CreditsStep& step : kCreditsSteps) std::visit(runner, step);
    machine.waitForEnter();
    return NextScreen::Quit;
}

}  // namespace sk
