#include "games/bounce_for_me_baby.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "arena/round_end.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kGame = 7;

constexpr std::string_view kFloorZigzagSprite = "C15 e9f9e9f9e9f9e9f9e9f9";
constexpr std::string_view kCeilingZigzagSprite = "C15 f9e9f9e9f9e9f9e9f9e9";

constexpr float kBabyAspect = 0.6f;
constexpr float kFaceAspect = 1.1f;
constexpr float kHalfWidthHit = 11;  // a shot this near the centre across hits
constexpr float kHalfHeightHit = 7;  // and this near it up and down
constexpr float kLiftPerHit = 1.2f;
constexpr float kMaxLift = 1.4f;
constexpr float kLiftDecay = 0.006f;
constexpr float kSlowestLift = -0.3f;  // below this the pull stops adding speed
constexpr float kPull = 0.7f;
constexpr float kFloorY = 148;
constexpr float kCeilingY = 18;
constexpr int kBurstDots = 200;
constexpr float kBurstTopTone = 240;

// Both zig-zags start at the same x, set by the level.
float zigzagStart(std::int16_t level) {
    return static_cast<std::int16_t>(30 * level + 100);
}

struct Baby {
    float& x;
    float& y;
    float& lift;  // upward speed; the burst's falling tone once the baby has burst
};

void drawShaftAndBaby(Machine& machine, std::int16_t level, const Baby& baby) {
    machine.drawSpriteAt(zigzagStart(level), 159, kFloorZigzagSprite);
    machine.drawSpriteAt(zigzagStart(level), 6, kCeilingZigzagSprite);
    machine.circle(baby.x, baby.y, 12, 15, kBabyAspect);
    // The two black rings wipe the outline left where the baby was one update ago.
    machine.circle(baby.x, baby.y, 14, 0, kBabyAspect);
    machine.circle(baby.x, baby.y, 15, 0, kBabyAspect);
    machine.circle(baby.x - 6, baby.y - 2, 4, 12, kFaceAspect);
    machine.circle(baby.x - 6, baby.y - 2, 5, 15, kFaceAspect);
}

// Only the position is tested: a free shot rests at (0, 0), far left of any baby.
bool hits(const ShotSlot& shot, const Baby& baby) {
    return baby.x - kHalfWidthHit < shot.x && shot.x < baby.x + kHalfWidthHit &&
           baby.y - kHalfHeightHit < shot.y && shot.y < baby.y + kHalfHeightHit;
}

// A hit cancels any fall before it pushes, so each hit lifts at least as much as the last.
void pushWithShots(Round& round, Baby& baby) {
    for (const ShotSlot& shot : shotSlotsOf(round.arena)) {
        if (!hits(shot, baby)) continue;
        round.machine.line(shot.x - 6, shot.y - 2, shot.x + 3, shot.y + 2, 0, LineKind::FilledBox);
        freeShot(shot);
        round.tone(250, 1);
        if (baby.lift < 0) baby.lift = 0;
        baby.lift += kLiftPerHit;
        round.arena.roundScores[kGame] += static_cast<float>(round.shared.level) / 10 + 2;
    }
}

void moveBaby(Baby& baby) {
    if (baby.lift > kMaxLift) baby.lift = kMaxLift;
    baby.y -= baby.lift;
    if (baby.lift > kSlowestLift) baby.lift -= kLiftDecay;
    baby.y += kPull;
}

// Dots around the baby's last place under a falling tone; the lift value carries the tone.
void burst(Round& round, Baby& baby) {
    Machine& machine = round.machine;
    baby.lift = kBurstTopTone;
    for (int dot = 0; dot < kBurstDots; ++dot) {
        round.tone(static_cast<float>(roundHalfEven(baby.lift)), 0.1f);
        baby.lift -= 1;
        const float dotY = baby.y - 10 + floorOf(machine.random() * 20);
        const float dotX = baby.x - 20 + floorOf(machine.random() * 40);
        const float pick = floorOf(machine.random() * 3) + 1;
        machine.circle(dotX, dotY, 1, pick == 3 ? 0 : 4);
    }
    round.arena.gameOver = 1;
}

// The best is kept as a 16-bit integer, so a score past its range counts as the 32,767 it is
// held at: it beats only a smaller best. A best is never lowered, not even by the rounding.
void endRound(Round& round) {
    Machine& machine = round.machine;
    const float score = round.arena.roundScores[kGame];
    const float held = std::clamp(score, float{INT16_MIN}, float{INT16_MAX});
    float& best = round.shared.highScores[kGame];
    round.arena.verdict = RoundVerdict{held, held > best};
    if (held > best) {
        machine.locate(10, 3);
        machine.printText("You let the baby fall! Old Scr:", LineEnd::Stay);
        machine.printNumber(best, LineEnd::Newline);
        best = std::max(best, static_cast<float>(toInt16Saturated(held)));
    }
    printGameOver(machine);
    machine.waitForEnter();
}

void printSafe(Round& round) {
    Machine& machine = round.machine;
    machine.locate(22, 14);
    machine.printText("Safe:", LineEnd::Stay);
    machine.printNumber(toInt16Saturated(round.arena.roundScores[kGame]), LineEnd::Stay);
    machine.printText(" ", LineEnd::Newline);
}

}  // namespace

RoundStatus bounceForMeBabyFrame(Round& round, BounceForMeBabyValues& own) {
    ArenaState& arena = round.arena;
    const std::int16_t level = round.shared.level;
    Baby baby{arena.scratchA, own.babyY, arena.scratchD};
    if (baby.x <= 0) {
        baby.x = static_cast<std::int16_t>(30 * level + 130);
        baby.y = 30;
    }
    drawShaftAndBaby(round.machine, level, baby);
    pushWithShots(round, baby);
    moveBaby(baby);
    if (baby.y > kFloorY) burst(round, baby);
    if (baby.y < kCeilingY) burst(round, baby);
    if (arena.gameOver != 1) {
        printSafe(round);
        return RoundStatus::Playing;
    }
    endRound(round);
    return RoundStatus::Over;
}

}  // namespace sk
