#include "games/missile_demand.h"

#include <array>
#include <string_view>

#include "arena/round_end.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kGame = 3;
constexpr int kMessageColumn = 3;

// Light-grey body and nose, yellow exhaust, and black strokes that wipe the trail of earlier
// positions.
constexpr std::string_view kMissileSprite =
    "C7 G4F4R30U8L30R30D8 C0U8D6 C14U4R6 C0G3F3 C0D20ru50 C0L42 C0D25 E6G6dF6";

constexpr float kDriftRight = 0.3f;  // every update, pushed back or not
constexpr float kPushBack = 1;       // the timer a hit starts
constexpr float kPushDecay = 0.01f;
constexpr float kHighest = 30;
constexpr float kLowest = 130;
constexpr float kLossX = 10;

// One missile, seen through the arena's scratch values and the minigame's own ones.
struct Missile {
    float& x;
    float& y;
    float& push;
    std::int16_t& roll;
    float entryX;
};

// Missile 1 enters at the right edge, missile 2 further right so that it arrives later.
std::array<Missile, 2> missilesOf(ArenaState& arena, MissileDemandValues& own) {
    return {{{arena.scratchA, own.missile1Y, arena.scratchC, own.missile1Roll, 320},
             {arena.scratchB, own.missile2Y, arena.scratchD, own.missile2Roll, 450}}};
}

void advance(const Missile& missile, std::int16_t level) {
    if (missile.push <= 0) missile.x -= static_cast<float>(level) / 5 + 0.6f;
    missile.x += kDriftRight;
}

// A roll of 1 moves the missile up, 2 down; a higher level leaves fewer rolls that stay.
void wander(Machine& machine, const Missile& missile, std::int16_t level) {
    const float rolls = static_cast<float>(6 - level);
    missile.roll = toInt16Saturated(floorOf(machine.random() * rolls) + 1);
    if (missile.roll == 1) missile.y -= 1;
    if (missile.roll == 2) missile.y += 1;
}

// A missile left of the screen's start, as both are before the first update, comes in anew.
void enter(Machine& machine, const Missile& missile) {
    if (missile.x < 0) {
        missile.x = missile.entryX;
        missile.y = floorOf(machine.random() * 100) + 30;
    }
}

void keepInField(const std::array<Missile, 2>& missiles) {
    for (const Missile& missile : missiles) {
        if (missile.y < kHighest) missile.y = kHighest;
    }
    for (const Missile& missile : missiles) {
        if (missile.y > kLowest) missile.y = kLowest;
    }
}

// The shot's state is not looked at: a free shot rests at (0, 0), above every missile.
bool hits(const ShotSlot& shot, const Missile& missile) {
    return missile.x - 5 < shot.x && missile.x + 30 > shot.x && missile.y - 2 < shot.y &&
           missile.y + 10 > shot.y;
}

void knockBack(Round& round, const ShotSlot& shot, const Missile& missile) {
    missile.push = kPushBack;
    round.machine.line(shot.x - 20, shot.y - 20, shot.x + 40, shot.y + 20, 0, LineKind::FilledBox);
    freeShot(shot);
    round.arena.roundScores[kGame] += round.shared.level;
    round.tone(120, 3);
}

void testHits(Round& round, const std::array<Missile, 2>& missiles) {
    for (const Missile& missile : missiles) {
        for (const ShotSlot& shot : shotSlotsOf(round.arena)) {
            if (hits(shot, missile)) knockBack(round, shot, missile);
        }
    }
}

// Each missile that got through runs the burst, so two at once run it twice.
void testLoss(Round& round, const std::array<Missile, 2>& missiles) {
    for (const Missile& missile : missiles) {
        if (missile.x < kLossX) gameOverSequence(round);
    }
}

void printScore(Round& round) {
    round.machine.locate(2, 12);
    round.machine.printText("Deflect:", LineEnd::Stay);
    round.machine.printNumber(round.arena.roundScores[kGame], LineEnd::Newline);
}

}  // namespace

RoundStatus missileDemandFrame(Round& round, MissileDemandValues& own) {
    Machine& machine = round.machine;
    const std::int16_t level = round.shared.level;
    const std::array<Missile, 2> missiles = missilesOf(round.arena, own);
    for (const Missile& missile : missiles) advance(missile, level);
    for (const Missile& missile : missiles) wander(machine, missile, level);
    for (const Missile& missile : missiles) enter(machine, missile);
    keepInField(missiles);
    for (const Missile& missile : missiles)
        machine.drawSpriteAt(missile.x, missile.y, kMissileSprite);
    testHits(round, missiles);
    for (const Missile& missile : missiles) missile.push -= kPushDecay;
    testLoss(round, missiles);
    if (round.arena.gameOver != 1) {
        printScore(round);
        return RoundStatus::Playing;
    }
    const float deflections = round.arena.roundScores[kGame];
    roundEnd(round, kGame, deflections, deflections, kMessageColumn);
    return RoundStatus::Over;
}

}  // namespace sk
