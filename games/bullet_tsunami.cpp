#include "games/bullet_tsunami.h"

#include <array>
#include <string_view>

#include "arena/round_end.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kGame = 2;
constexpr int kMessageColumn = 3;

// A yellow head with black strokes to its right that wipe where it stood one update ago.
constexpr std::string_view kBulletSprite = "C14 R2U2L2GF BD C0R3U3RD3RU3RD3RU3RD3";

// How widely each bullet's return point beyond the right edge spreads, bullet 1 first: the later
// bullets come back more scattered.
constexpr std::array<float, 4> kBulletSpread = {20, 60, 100, 120};
constexpr float kRespawnX = 314;
constexpr float kRespawnTopY = 25;
constexpr float kRespawnHeights = 110;

// One bullet, seen through the values it lives in.
struct Bullet {
    float& x;
    float& y;
    float spread;
};

std::array<Bullet, 4> bulletsOf(ArenaState& arena, BulletTsunamiValues& own) {
    return {{{arena.scratchA, own.bullet1Y, kBulletSpread[0]},
             {arena.scratchB, own.bullet2Y, kBulletSpread[1]},
             {arena.scratchC, own.bullet3Y, kBulletSpread[2]},
             {arena.scratchD, own.bullet4Y, kBulletSpread[3]}}};
}

// Back at the right at a fresh height, with a click; x takes the first random number, y the second.
void respawn(Round& round, const Bullet& bullet) {
    Machine& machine = round.machine;
    machine.line(bullet.x - 1, bullet.y - 5, bullet.x + 8, bullet.y + 5, 0, LineKind::FilledBox);
    bullet.x = kRespawnX + floorOf(machine.random() * bullet.spread);
    bullet.y = kRespawnTopY + floorOf(machine.random() * kRespawnHeights);
    round.tone(40, 1);
}

bool touchesFigure(const ArenaState& arena, const Bullet& bullet) {
    return arena.playerY - 6 < bullet.y && bullet.y < arena.playerY + 8 &&
           arena.playerX - 4 < bullet.x && bullet.x < arena.playerX + 4;
}

// The time is shown as a 16-bit whole number; after about an hour it stays at the largest one
// instead of overflowing.
void printSurvivalTime(Machine& machine, float survivalTime) {
    machine.locate(2, 10);
    machine.printText("Survival Time:", LineEnd::Stay);
    machine.printNumber(static_cast<float>(toInt16Saturated(survivalTime)), LineEnd::Newline);
}

}  // namespace

RoundStatus bulletTsunamiFrame(Round& round, BulletTsunamiValues& own) {
    ArenaState& arena = round.arena;
    const float level = round.shared.level;
    const auto bullets = bulletsOf(arena, own);
    parkShots(arena);  // every update: the player cannot shoot here
    for (const Bullet& bullet : bullets) bullet.x -= level + 3;
    for (const Bullet& bullet : bullets) {
        if (bullet.x < 0) respawn(round, bullet);
    }
    for (const Bullet& bullet : bullets) {
        round.machine.drawSpriteAt(bullet.x, bullet.y, kBulletSprite);
    }
    // Every touching bullet sets off its own explosion.
    for (const Bullet& bullet : bullets) {
        if (touchesFigure(arena, bullet)) gameOverSequence(round);
    }
    float& survivalTime = arena.roundScores[kGame];
    printSurvivalTime(round.machine, survivalTime);
    survivalTime += (level / 5 + 1) / 10;
    // The best is kept whole, but a time just above it still counts as beating it.
    const auto best = static_cast<float>(roundHalfEven(survivalTime));
    return endRoundIfOver(round, kGame, survivalTime, best, kMessageColumn);
}

}  // namespace sk
