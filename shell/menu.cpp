#include "shell/menu.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc_keys.h"

namespace sk {

namespace {

using namespace std::string_view_literals;

// Each entry is 21 characters wide, so that every score's sign space falls in column 31.
constexpr std::array<std::string_view, 8> kEntries = {
    "1) Vurorud Ovodizi   ", "2) Zazada Deveraz    ", "3) Zoriraz Evazod    ",
    "4) Reraver           ", "5) Zizevad Oraza!    ", "6) Vidida Duzu       ",
    "7) Dareze zod uv Odaz", "8) Div Iruzuv?       ",
};
static_assert([] {
    for (std::string_view entry : kEntries)
        if (entry.size() != 21) return false;
    return true;
}());

constexpr float kFirstRow = 6;
constexpr float kLastRow = 20;

float gameBesidePointer(const SharedState& shared) {
    return (shared.menuCursorRow - 4) / 2;
}

using KeyResult = std::optional<NextScreen>;

KeyResult pointerUp(SharedState& shared) {
    shared.upDownRequest += 1;
    return {};
}

KeyResult pointerDown(SharedState& shared) {
    shared.upDownRequest -= 1;
    return {};
}

KeyResult levelDown(SharedState& shared) {
    shared.level -= 1;
    return {};
}

KeyResult levelUp(SharedState& shared) {
    shared.level += 1;
    return {};
}

KeyResult startRound(SharedState& shared) {
    shared.currentGame = gameBesidePointer(shared);
    return NextScreen::Arena;
}

KeyResult quit(SharedState&) {
    return NextScreen::Quit;
}

// Clears the scores in memory only; the file keeps its values until the next quit.
KeyResult clearScores(SharedState& shared) {
    for (int n = 1; n <= 8; ++n) shared.highScores[n] = 0;
    return {};
}

// What a key does on the menu: a change of the shared values, and the next screen if it leaves.
struct MenuKey {
    std::string_view key;
    KeyResult (*act)(SharedState&);
};

constexpr std::array<MenuKey, 7> kMenuKeys = {{
    {pc_key::kUp, pointerUp},
    {pc_key::kDown, pointerDown},
    {pc_key::kLeft, levelDown},
    {pc_key::kRight, levelUp},
    {pc_key::kEnter, startRound},
    {pc_key::kEscape, quit},
    {"r"sv, clearScores},
}};

void drawHeader(Machine& machine) {
    machine.setScreenMode(13);
    machine.clearScreen();
    machine.setColour(15);
    machine.printText(std::string(14, ' ') + "Skordavane", LineEnd::Newline);
    machine.printText(std::string(16, ' ') + "Pelvox", LineEnd::Newline);
    machine.printText(std::string(10, ' ') + "Minigame Selection", LineEnd::Newline);
}

// "HIGH-SCORE" is too long for row 4 after column 10 and so lands on row 5, above the scores.
void drawScores(Machine& machine, const SharedState& shared) {
    machine.setColour(4);
    machine.locate(4, 10);
    machine.printText(std::string(28, ' ') + "HIGH-SCORE", LineEnd::Newline);
    for (int n = 1; n <= 8; ++n) {
        machine.locate(4 + 2 * n, 10);
        machine.printText(kEntries[n - 1], LineEnd::Stay);
        machine.printNumber(shared.highScores[n], LineEnd::Newline);
    }
}

void drawLevelAndPointer(Machine& machine, SharedState& shared) {
    machine.locate(22, 9);
    machine.printText(chr(17) + "/" + chr(16) + " to Change Level: ", LineEnd::Newline);
    machine.locate(23, 12);
    machine.setColour(12);
    machine.printText("Push Enter", LineEnd::Newline);
    machine.setColour(14);
    machine.locate(shared.menuCursorRow, 8);
    machine.printText(chr(16), LineEnd::Newline);
    if (shared.level > 3) shared.level = 1;
    if (shared.level < 1) shared.level = 3;
    machine.locate(22, 30);
    machine.printNumber(shared.level, LineEnd::Newline);
}

KeyResult actOnKey(SharedState& shared) {
    for (const MenuKey& entry : kMenuKeys)
        if (shared.lastKey == entry.key) return entry.act(shared);
    return std::nullopt;
}

// Moves the pointer one entry for a waiting up or down request, wrapping around the list.
void movePointer(Machine& machine, SharedState& shared) {
    if (shared.upDownRequest > -1 && shared.upDownRequest < 1) return;
    const float step = shared.upDownRequest >= 1 ? -2 : 2;
    shared.upDownRequest = 0;
    machine.locate(shared.menuCursorRow, 8);
    machine.printText(" ", LineEnd::Newline);
    shared.menuCursorRow += step;
    if (shared.menuCursorRow < kFirstRow) shared.menuCursorRow = kLastRow;
    if (shared.menuCursorRow > kLastRow) shared.menuCursorRow = kFirstRow;
}

}  // namespace

NextScreen runMenu(Machine& machine, SharedState& shared) {
    shared.upDownRequest = 0;
    drawHeader(machine);
    while (true) {
        drawScores(machine, shared);
        drawLevelAndPointer(machine, shared);
        shared.lastKey = machine.pollKey();
        if (const auto next = actOnKey(shared)) return *next;
        shared.currentGame = gameBesidePointer(shared);
        movePointer(machine, shared);
    }
}

}  // namespace sk
