#include "games/bullet_pong.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "arena/round_end.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kGame = 6;
constexpr int kMessageColumn = 5;

// The ball's directions, as kept in scratchC; 0 is at rest, before the first hit.
constexpr float kUpRight = 1;
constexpr float kDownRight = 2;
constexpr float kDownLeft = 3;
constexpr float kUpLeft = 4;

struct Step {
    float dx, dy;
};

// One update's step of the ball, by direction.
constexpr std::array<Step, 5> kSteps{{{0, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};

// The direction after a shot meets the ball: it always leaves to the right; a ball coming from
// the left has its vertical sense reversed, and a resting ball is served down and right.
constexpr std::array<float, 5> kTurnOnHit{kDownRight, kDownRight, kUpRight, kDownRight, kUpRight};

constexpr float kWallColour = 2;
constexpr float kRightWallInside = 314;  // the court's walls reach to here from the left
constexpr float kShotReach = 8;          // a shot this near the centre on both axes hits

// The level's court: where the top and bottom walls begin, and below which x the court is open.
struct Court {
    float wallStart;
    float openLimit;
};

Court courtFor(std::int16_t level) {
    const auto wallStart = static_cast<std::int16_t>(30 * level + 100);
    const auto openLimit = static_cast<std::int16_t>(30 * level + 93);
    return {static_cast<float>(wallStart), static_cast<float>(openLimit)};
}

// The ball's values, kept in the arena's scratch values.
struct Ball {
    float& x;
    float& y;
    float& direction;
};

// A ball without a place (both values start at 0, and y is 0 again after the ball rose out
// under the top wall) is put at the left end of the walls.
void place(Round& round, const Court& court, Ball& ball) {
    if (ball.x == 0) ball.x = court.wallStart;
    if (ball.y == 0) ball.y = 30 + floorOf(round.machine.random() * 110);
}

// The black rings wipe the outline the ball left one update ago.
void drawBall(Machine& machine, const Ball& ball) {
    machine.circle(ball.x, ball.y, 7, 14);
    for (const float radius : {8.0f, 9.0f, 10.0f}) machine.circle(ball.x, ball.y, radius, 0);
}

void drawCourt(Machine& machine, const Court& court) {
    machine.line(305, 5, kRightWallInside, 160, kWallColour, LineKind::FilledBox);
    machine.line(court.wallStart, 6, kRightWallInside, 15, kWallColour, LineKind::FilledBox);
    machine.line(court.wallStart, 150, kRightWallInside, 160, kWallColour, LineKind::FilledBox);
}

void move(Ball& ball) {
    const Step& step = kSteps[static_cast<std::size_t>(ball.direction)];
    ball.x += step.dx;
    ball.y += step.dy;
}

bool meets(const ShotSlot& shot, const Ball& ball) {
    return shot.state == kShotInFlight && ball.x - kShotReach < shot.x &&
           shot.x < ball.x + kShotReach && ball.y - kShotReach < shot.y &&
           shot.y < ball.y + kShotReach;
}

void returnWithShots(Round& round, Ball& ball) {
    for (const ShotSlot& shot : shotSlotsOf(round.arena)) {
        if (!meets(shot, ball)) continue;
        round.machine.line(shot.x - 6, shot.y - 6, shot.x + 5, shot.y + 5, 0, LineKind::FilledBox);
        round.tone(40, 1);
        freeShot(shot);
        ball.direction = kTurnOnHit[static_cast<std::size_t>(ball.direction)];
        round.arena.roundScores[kGame] += 1;
    }
}

// Replaces direction `from` by `to`, or `otherFrom` by `otherTo`.
void turn(float& direction, float from, float to, float otherFrom, float otherTo) {
    if (direction == from) {
        direction = to;
    } else if (direction == otherFrom) {
        direction = otherTo;
    }
}

// The walls' zones sound on every update the centre spends in them, turned or not.
void bounceOffWalls(Round& round, const Court& court, Ball& ball) {
    const bool underWalls = court.openLimit < ball.x && ball.x < kRightWallInside;
    if (underWalls && 6 < ball.y && ball.y < 19) {
        turn(ball.direction, kUpRight, kDownRight, kUpLeft, kDownLeft);
        round.tone(40, 1);
    }
    if (underWalls && 145 < ball.y && ball.y < 160) {
        turn(ball.direction, kDownRight, kUpRight, kDownLeft, kUpLeft);
        round.tone(40, 1);
    }
    if (300 < ball.x && ball.x < kRightWallInside && 5 < ball.y && ball.y < 160) {
        turn(ball.direction, kUpRight, kUpLeft, kDownRight, kDownLeft);
        round.tone(180, 1);
        round.arena.roundScores[kGame] += round.shared.level;
    }
}

// Every loss that holds runs the burst, so two at once run it twice. Below the field no wall
// can turn the ball back (it slips in there past the bottom wall's left end), so it is lost too.
void testLoss(Round& round, const Court& court, const Ball& ball) {
    const bool inOpenPart = -20 < ball.x && ball.x < court.openLimit;
    const bool atPlayersSide = ball.x < 10;
    const bool belowField = ball.y > 160;
    const bool losses[] = {inOpenPart && ball.y < 5, inOpenPart && ball.y > 158, atPlayersSide,
                           belowField};
    for (const bool lost : losses) {
        if (lost) gameOverSequence(round);
    }
}

void printScore(Round& round) {
    round.machine.locate(2, 7);
    round.machine.printText("Score:", LineEnd::Stay);
    round.machine.printNumber(round.arena.roundScores[kGame], LineEnd::Newline);
}

}  // namespace

RoundStatus bulletPongFrame(Round& round) {
    ArenaState& arena = round.arena;
    const Court court = courtFor(round.shared.level);
    Ball ball{arena.scratchA, arena.scratchB, arena.scratchC};
    place(round, court, ball);
    drawBall(round.machine, ball);
    drawCourt(round.machine, court);
    move(ball);
    returnWithShots(round, ball);
    bounceOffWalls(round, court, ball);
    testLoss(round, court, ball);
    printScore(round);
    const float score = arena.roundScores[kGame];
    return endRoundIfOver(round, kGame, score, score, kMessageColumn);
}

}  // namespace sk
