#include "games/reraver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arena/round_end.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kGame = 4;
constexpr int kMessageColumn = 3;
constexpr float kShots = 5;
constexpr float kBarLeft = 275;
constexpr float kBarColour = 6;

// The last height that counts as above the bar's centre, and the first below it.
constexpr float kLowestAbove = 82;
constexpr float kHighestBelow = 83;

struct ShotTone {
    float frequency, duration;
};

// The tone of each shot slot as it reaches the bar, slot 1 first.
constexpr std::array<ShotTone, 2> kShotTones{{{70, 1}, {80, 3}}};

struct BarLabel {
    float row;
    std::string_view text;
};

// The centre's worth and the worth at the field's top and bottom, just right of the bar.
constexpr std::array<BarLabel, 3> kBarLabels{{{11, "100"}, {2, "-30"}, {19, "-30"}}};
constexpr float kLabelColumn = 37;

// The figure moves at full speed and may fire once per bounce.
void fixArenaSettings(ArenaState& arena) {
    arena.bounceSpeed = 3;
    if (arena.ammo >= 2) arena.ammo = 1;
    arena.ammoRefill = 1;
}

void takePoints(ArenaState& arena, ReraverValues& own, const ShotSlot& shot, float points) {
    own.lastShotPoints = points;
    arena.roundScores[kGame] += points;
    shot.x = 0;
    shot.y = 0;
}

// Every shot reaches the bar, so every one counts. A shot scored above the centre is at y 0 by
// the second test and is not scored again.
void scoreOnBar(Round& round, ReraverValues& own, const ShotSlot& shot, const ShotTone& tone) {
    if (shot.x <= kBarLeft) return;
    shot.state = kShotFree;
    if (shot.y <= kLowestAbove) takePoints(round.arena, own, shot, 2 * shot.y - 64);
    if (shot.y >= kHighestBelow) takePoints(round.arena, own, shot, 100 - (2 * shot.y - 166));
    round.arena.scratchD += 1;
    round.tone(tone.frequency, tone.duration);
}

std::int16_t averageOf(const ArenaState& arena) {
    return toInt16Saturated(arena.roundScores[kGame] / arena.scratchD);
}

// Shown from the first scored shot on; the trailing spaces blank a longer earlier line.
void printScoreLine(Round& round, const ReraverValues& own) {
    Machine& machine = round.machine;
    if (round.arena.scratchD <= 0) return;
    machine.locate(2, 8);
    machine.printText("Sc:", LineEnd::Stay);
    machine.printNumber(own.lastShotPoints, LineEnd::Stay);
    machine.printText(" Avrg:", LineEnd::Stay);
    machine.printNumber(averageOf(round.arena), LineEnd::Stay);
    machine.printText("    ", LineEnd::Newline);
}

void printShotsLeft(Round& round) {
    round.machine.locate(22, 12);
    round.machine.printText("Shots Left:", LineEnd::Stay);
    round.machine.printNumber(kShots - round.arena.scratchD, LineEnd::Newline);
}

void printBarLabels(Machine& machine) {
    for (const BarLabel& label : kBarLabels) {
        machine.locate(label.row, kLabelColumn);
        machine.printText(label.text, LineEnd::Newline);
    }
}

}  // namespace

RoundStatus reraverFrame(Round& round, ReraverValues& own) {
    ArenaState& arena = round.arena;
    fixArenaSettings(arena);
    round.machine.line(kBarLeft, 5, 285, 160, kBarColour, LineKind::FilledBox);
    const std::array<ShotSlot, 2> shots = shotSlotsOf(arena);
    for (std::size_t slot = 0; slot < shots.size(); ++slot)
        scoreOnBar(round, own, shots[slot], kShotTones[slot]);
    printScoreLine(round, own);
    printShotsLeft(round);
    printBarLabels(round.machine);
    if (arena.scratchD >= kShots) gameOverSequence(round);
    if (arena.gameOver != 1) return RoundStatus::Playing;
    const float average = averageOf(arena);
    return endRoundIfOver(round, kGame, average, average, kMessageColumn);
}

}  // namespace sk
