#include "games/lantern_blast.h"

#include <array>
#include <cstdint>

#include "arena/round_end.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kGame = 5;
constexpr int kMessageColumn = 5;
constexpr float kLanternColour = 4;
constexpr float kLanternRadius = 6;
constexpr float kHitReach = 7;  // a shot nearer than this to the centre on both axes hits
constexpr int kSparks = 40;
constexpr float kLastUpdate = 1;  // the countdown value shown in the round's last update

// One lantern: its x in the arena's scratch values (0 until it is first placed), its y in the
// minigame's own ones.
struct Lantern {
    float& x;
    float& y;
};

std::array<Lantern, 3> lanternsOf(ArenaState& arena, LanternBlastValues& own) {
    return {{{arena.scratchA, own.lantern1Y},
             {arena.scratchB, own.lantern2Y},
             {arena.scratchC, own.lantern3Y}}};
}

// Drawn only when placed: nothing redraws a lantern later.
void place(Machine& machine, const Lantern& lantern) {
    lantern.x = floorOf(machine.random() * 230) + 70;
    lantern.y = floorOf(machine.random() * 120) + 20;
    for (float radius = 0; radius <= kLanternRadius; ++radius)
        machine.circle(lantern.x, lantern.y, radius, kLanternColour);
}

// The first update sets the round's length by level: the higher, the shorter.
void countDown(Round& round) {
    float& lanternTimer = round.arena.scratchD;
    if (lanternTimer == 0)
        lanternTimer = static_cast<std::int16_t>(1500 - 299 * round.shared.level);
    lanternTimer -= 1;
}

void printStatus(Round& round) {
    Machine& machine = round.machine;
    machine.locate(2, 25);
    machine.printNumber(round.arena.scratchD, LineEnd::Newline);
    machine.locate(2, 10);
    machine.printText("Lanterns:", LineEnd::Stay);
    machine.printNumber(round.arena.roundScores[kGame], LineEnd::Newline);
}

// The shot's state is not looked at: a free shot rests at (0, 0), far from every lantern.
bool hits(const ShotSlot& shot, const Lantern& lantern) {
    return lantern.x - kHitReach < shot.x && lantern.x + kHitReach > shot.x &&
           lantern.y - kHitReach < shot.y && lantern.y + kHitReach > shot.y;
}

// Small black rings eat the lantern's picture away.
void burst(Round& round, LanternBlastValues& own, const Lantern& lantern) {
    Machine& machine = round.machine;
    for (int spark = 0; spark < kSparks; ++spark) {
        own.sparkX = floorOf(machine.random() * 13) + (lantern.x - 6);
        own.sparkY = floorOf(machine.random() * 13) + (lantern.y - 6);
        machine.circle(own.sparkX, own.sparkY, 1, 0);
        round.tone(40, 0.1f);
    }
}

// The shot flies on, so it may also hit the new lantern or another one.
void testHits(Round& round, LanternBlastValues& own, const std::array<Lantern, 3>& lanterns) {
    for (const Lantern& lantern : lanterns) {
        for (const ShotSlot& shot : shotSlotsOf(round.arena)) {
            if (!hits(shot, lantern)) continue;
            burst(round, own, lantern);
            place(round.machine, lantern);
            round.arena.roundScores[kGame] += round.shared.level;
        }
    }
}

}  // namespace

RoundStatus lanternBlastFrame(Round& round, LanternBlastValues& own) {
    ArenaState& arena = round.arena;
    countDown(round);
    printStatus(round);
    const std::array<Lantern, 3> lanterns = lanternsOf(arena, own);
    for (const Lantern& lantern : lanterns) {
        if (lantern.x == 0) place(round.machine, lantern);
    }
    testHits(round, own, lanterns);
    if (arena.scratchD == kLastUpdate) gameOverSequence(round);
    const float lanternScore = arena.roundScores[kGame];
    return endRoundIfOver(round, kGame, lanternScore, lanternScore, kMessageColumn);
}

}  // namespace sk
