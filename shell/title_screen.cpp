#include "shell/title_screen.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

namespace {

// One line of the title screen and the colour it is printed in.
struct TitleLine {
    int colour;
    std::string text;
};

std::string spaces(int count) {
    return std::string(count, ' ');
}

// The control lines: an arrow glyph or key name on the left, a key of the arena on the right.
std::string controlLine(const std::string& left, int gap, const std::string& right) {
    return spaces(9) + left + spaces(gap) + right;
}

// Rows 1 to 26, top to bottom.
const std::vector<TitleLine>& titleLines() {
    static const std::vector<TitleLine> lines = {
        {15, spaces(31) + "SKORDAVANE"},
        {15, spaces(33) + "PELVOX" + spaces(4)},
        {15, spaces(31) + "ZEVIDOZO$!!!" + spaces(1)},
        {15, ""},
        {15, ""},
        {2, spaces(21) + "Skordavane: eight minigames, one arena"},
        {2, spaces(17) + "a faithful port for today's computers"},
        {2, spaces(10) + "in C++20, to play in a window or in a web browser"},
        {2, spaces(17) + "Created and worked on since early 1999"},
        {2, ""},
        {14, spaces(9) + "P1 CONTROLS:" + spaces(1)},
        {14, ""},
        {14, controlLine(chr(24) + " = FIRE UP", 20, "k   = Reset")},
        {14, controlLine(chr(25) + " = FIRE DOWN", 18, "s   = Toggle Sound")},
        {14, controlLine(chr(17) + " = MOVE LEFT", 18, "+/- = Speed +/-")},
        {14, controlLine(chr(16) + " = MOVE RIGHT", 17, "r   = Reset Scores on Board")},
        {14, controlLine("SPC = FIRE", 21, "c   = Credits")},
        {14, "PLOT:"},
        {14, "A Ninja Goat has stolen the world's supply of roast cheekens."},
        {14, "He plans to build houses with them, so he can develop"},
        {14, "a meowing Zippo Cigarette Lighter."},
        {14, "Which he will then rub in his beard, whilst it meows loudly."},
        {14, "Stop him, for the sake of the President's daughter!!!"},
        {14, ""},
        {14, "RULES:"},
        {4, "Avoid losing mini games for high score."},
    };
    return lines;
}

// The colour is set only where it changes, as the screen was first drawn.
void printTitleLines(Machine& machine) {
    int colour = 15;
    machine.setColour(colour);
    for (const TitleLine& line : titleLines()) {
        if (line.colour != colour) machine.setColour(colour = line.colour);
        machine.printText(line.text, LineEnd::Newline);
    }
}

// Two figures level with the third title line; the left one is the mirror image of the right
// one, in other colours.
constexpr std::string_view kRightFigureSprite =
    "C12R3 C4R2 C7U1R1L4 C4L2 C12U2 C4L1D4 C9D4R3H1L1U3R1D2 C4BU5UBU C14U1 C6L2D1BR C14R1 BD10 "
    "C0L2DR3DL3R3U2RU2LUR4U L4UR4URU2L4UR4UL5UR5UL7UR2UL2 L1D2BD3BR3D1";
constexpr std::string_view kLeftFigureSprite =
    "C14L3 C2L2 C7U1L1R4 C2R2 C14U2 C2R1D4 C12D4L3E1R1U3L1D2 C2BU5UBU C14U1 C6R2D1BL C14L1 BD10 "
    "C0R2DL3DR3L3U2LU2RUL4U R4UL4ULU2R4UL4UR5UL5UR7UL2UR2 R1D2BD3BL3D1";

}  // namespace

NextScreen showTitle(Machine& machine, SharedState& shared) {
    machine.clearScreen();
    machine.setScreenMode(12);
    machine.seedRandom(machine.secondsSinceMidnight());
    printTitleLines(machine);
    machine.drawSpriteAt(355, 36, kRightFigureSprite);
    machine.drawSpriteAt(235, 36, kLeftFigureSprite);
    if (shared.soundOn()) machine.playTune("mn O0 l6 T255 FFGFFBFFA dded");
    machine.waitForEnter();
    resetMenuChoice(shared);
    return NextScreen::Menu;
}

}  // namespace sk
