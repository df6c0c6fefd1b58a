#include "shell/menu.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "games/minigames.h"
#include "platform/pc_keys.h"
#include "state/minigame_count.h"

namespace sk {

namespace {

using namespace std::string_view_literals;

// Each entry is its number, ") " and its title, 21 characters in all, so that every score's sign
// space falls in column 31.
constexpr std::size_t kEntryWidth = 21;

constexpr std::size_t digitsOf(int n) {
    return n < 10 ? 1 : 1 + digitsOf(n / 10);
}

static_assert([] {
    for (int n = 1; n <= kMinigameCount; ++n)
        if (digitsOf(n) + 2 + kMinigames[n].title.size() > kEntryWidth) return false;
    return true;
}());

// The menu's entries, at the minigames' numbers.
const PerMinigame<std::string> kEntries = [] {
    PerMinigame<std::string> entries;
    for (int n = 1; n <= kMinigameCount; ++n) {
        entries[n] = std::to_string(n) + ") " + std::string(kMinigames[n].title);
        entries[n].resize(kEntryWidth, ' ');
    }
    return entries;
}();

// Minigame n stands on row 4 + 2n; the level's line comes below the last one.
constexpr float kFirstRow = 6;
constexpr float kLastRow = 4 + 2 * kMinigameCount;
constexpr float kLevelRow = 22;
static_assert(kLastRow < kLevelRow, "the list of minigames runs into the level's line");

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
    for (int n = 1; n <= kMinigameCount; ++n) shared.highScores[n] = 0;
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
    for (int n = 1; n <= kMinigameCount; ++n) {
        machine.locate(4 + 2 * n, 10);
        machine.printText(kEntries[n], LineEnd::Stay);
        machine.printNumber(shared.highScores[n], LineEnd::Newline);
    }
}

void drawLevelAndPointer(Machine& machine, SharedState& shared) {
    machine.locate(kLevelRow, 9);
    machine.printText(chr(17) + "/" + chr(16) + " to Change Level: ", LineEnd::Newline);
    machine.locate(23, 12);
    machine.setColour(12);
    machine.printText("Push Enter", LineEnd::Newline);
    machine.setColour(14);
    machine.locate(shared.menuCursorRow, 8);
    machine.printText(chr(16), LineEnd::Newline);
    if (shared.level > kLevelCount) shared.level = 1;
    if (shared.level < 1) shared.level = kLevelCount;
    machine.locate(kLevelRow, 30);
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
