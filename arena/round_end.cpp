/*
 * Ends a round in two steps joined by the gameOver flag. gameOverSequence draws the burst and sets
 * the flag; endRoundIfOver does nothing until it finds the flag at 1, then has roundEnd settle the
 * best score and wait for Enter.
 */
#include "arena/round_end.h"

#include <cstdint>

#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kRings = 120;

}  // namespace

void gameOverSequence(Round& round) {
    Machine& machine = round.machine;
    const ArenaState& arena = round.arena;
    round.arena.gameOver = 1;
    for (int ring = 0; ring < kRings; ++ring) {
        round.tone(40, 0.1f);
        // The three random draws are taken in a fixed order; swapping them changes the rings that
        // a given random sequence produces.
        const float cy = floorOf(machine.random() * 12) + (arena.playerY - 5);
        const float cx = floorOf(machine.random() * 20) + (arena.playerX - 13);
        const float roll = floorOf(machine.random() * 3) + 1;
        machine.circle(cx, cy, 1, roll == 1 ? 4 : 0);
    }
    printGameOver(machine);
}

void printGameOver(Machine& machine) {
    machine.locate(15, 15);
    machine.setColour(4);
    machine.printText("GAME-OVER", LineEnd::Newline);
    machine.setColour(15);
}

void roundEnd(Round& round, int game, float offered, float stored, int column) {
    Machine& machine = round.machine;
    float& best = round.shared.highScores[static_cast<std::size_t>(game)];
    // Judged before best is overwritten: offered is what gets compared, stored is what gets kept,
    // and the two may differ.
    round.arena.verdict = RoundVerdict{offered, offered > best};
    if (offered > best) {
        machine.locate(10, static_cast<float>(column));
        machine.printText("You beat the old score of", LineEnd::Stay);
        machine.printNumber(best, LineEnd::Stay);
        machine.printText("!", LineEnd::Newline);
        best = stored;
    }
    machine.waitForEnter();
}

RoundStatus endRoundIfOver(Round& round, int game, float offered, float stored, int column) {
    if (round.arena.gameOver != 1) return RoundStatus::Playing;
    roundEnd(round, game, offered, stored, column);
    return RoundStatus::Over;
}

}  // namespace sk
