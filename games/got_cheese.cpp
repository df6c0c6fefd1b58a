#include "games/got_cheese.h"

#include <cstddef>
#include <string_view>

#include "arena/round_end.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kGame = 8;
constexpr int kMessageColumn = 3;
constexpr int kPieces = 3;

constexpr std::string_view kCheeseSprite = "C15 R2EHLDLUGF BR3 C0RU2LR2D2RU2RD2";

// The missed count starts 3 up: the first update misses every piece once to place it.
constexpr float kFirstUpdateMisses = 3;
constexpr float kMissesToEnd = 20 + kFirstUpdateMisses;

// Where a placed piece reappears: base + floorOf(random() * span).
struct XRange {
    float base, span;
};

struct Placement {
    XRange afterMiss, afterCatch;
};

// By piece, 1 to 3; entry 0 is unused.
constexpr std::array<Placement, kPieces + 1> kPlacements{{
    {},
    {{314, 10}, {314, 10}},
    {{350, 50}, {334, 40}},
    {{320, 200}, {314, 100}},
}};

// Each piece's x lives in one of the arena's scratch values.
constexpr std::array<float ArenaState::*, kPieces + 1> kCheeseX{
    nullptr, &ArenaState::scratchA, &ArenaState::scratchB, &ArenaState::scratchC};

// A piece's place: x in the arena, y in the minigame's own values.
struct Piece {
    float& x;
    float& y;
};

Piece piece(Round& round, GotCheeseValues& own, int number) {
    const auto n = static_cast<std::size_t>(number);
    return {round.arena.*kCheeseX[n], own.cheeseY[n]};
}

void erase(Machine& machine, const Piece& cheese) {
    machine.line(cheese.x - 1, cheese.y - 5, cheese.x + 8, cheese.y + 5, 0, LineKind::FilledBox);
}

// The x is drawn from the random source before the y.
void place(Machine& machine, const Piece& cheese, const XRange& range) {
    cheese.x = range.base + floorOf(machine.random() * range.span);
    cheese.y = 25 + floorOf(machine.random() * 110);
}

void missAtLeftEdge(Round& round, const Piece& cheese, const Placement& placement) {
    if (!(cheese.x < 0)) return;
    erase(round.machine, cheese);
    place(round.machine, cheese, placement.afterMiss);
    round.tone(100, 0.1f);
    round.arena.scratchD += 1;
    round.arena.roundScores[kGame] -= 1;
}

bool caught(const ArenaState& arena, const Piece& cheese) {
    return arena.playerY - 7 < cheese.y && cheese.y < arena.playerY + 9 &&
           arena.playerX - 5 < cheese.x && cheese.x < arena.playerX + 6;
}

void catchWithFigure(Round& round, const Piece& cheese, const Placement& placement) {
    if (!caught(round.arena, cheese)) return;
    round.arena.roundScores[kGame] += 2 * round.shared.level;
    erase(round.machine, cheese);
    place(round.machine, cheese, placement.afterCatch);
    round.tone(100, 0.1f);
}

void flyAndMiss(Round& round, GotCheeseValues& own) {
    for (int n = 1; n <= kPieces; ++n) piece(round, own, n).x -= round.shared.level;
    for (int n = 1; n <= kPieces; ++n) missAtLeftEdge(round, piece(round, own, n), kPlacements[n]);
}

void drawAndCatch(Round& round, GotCheeseValues& own) {
    for (int n = 1; n <= kPieces; ++n) {
        const Piece cheese = piece(round, own, n);
        round.machine.drawSpriteAt(cheese.x, cheese.y, kCheeseSprite);
    }
    for (int n = 1; n <= kPieces; ++n) catchWithFigure(round, piece(round, own, n), kPlacements[n]);
}

void printCounters(Round& round) {
    Machine& machine = round.machine;
    machine.locate(2, 8);
    machine.printText("Caught:", LineEnd::Stay);
    machine.printNumber(round.arena.roundScores[kGame], LineEnd::Newline);
    machine.locate(2, 22);
    machine.printText("Missed", LineEnd::Stay);
    machine.printNumber(round.arena.scratchD - kFirstUpdateMisses, LineEnd::Stay);
    machine.printText("/ 20", LineEnd::Newline);
}

}  // namespace

RoundStatus gotCheeseFrame(Round& round, GotCheeseValues& own) {
    ArenaState& arena = round.arena;
    parkShots(arena);  // every update: no shooting in this minigame
    flyAndMiss(round, own);
    drawAndCatch(round, own);
    if (arena.scratchD >= kMissesToEnd) gameOverSequence(round);
    printCounters(round);
    const float score = arena.roundScores[kGame];
    return endRoundIfOver(round, kGame, score, score, kMessageColumn);
}

}  // namespace sk
