#include "games/matress_hopping.h"

#include <optional>
#include <string_view>

#include "arena/round_end.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

namespace {

constexpr int kGame = 1;
constexpr int kMessageColumn = 3;

// This minigame's names for the arena's values it lives in.
struct Stage {
    float& stagesWon;  // shown after "Level:"; the round's score
    float& gapBottom;  // lower edge of the gap in the wall
    float& gapTop;     // upper edge of the gap
    float& mattressX;  // the corner of the mattress that moves while it falls
    float& mattressY;
};

Stage stageOf(ArenaState& arena) {
    return {arena.roundScores[kGame], arena.scratchA, arena.scratchB, arena.scratchC,
            arena.scratchD};
}

// How fast the figure falls after a number of stages won. Stages between two rows keep the
// speed they had, so there is no step at 1.0 and the speed stops growing after 45.
struct FallSpeed {
    float stagesWon;
    float bounceSpeed;
};
constexpr FallSpeed kFallSpeedTable[] = {{0, 0.1f},  {15, 1.1f}, {20, 1.2f}, {25, 1.3f},
                                         {30, 1.4f}, {35, 1.5f}, {40, 1.6f}, {45, 1.7f}};
// The first stages speed up by a tenth of a pixel each.
constexpr float kFirstTenthStage = 1;
constexpr float kLastTenthStage = 9;

std::optional<float> fallSpeedFor(float stagesWon) {
    if (stagesWon >= kFirstTenthStage && stagesWon <= kLastTenthStage) return stagesWon / 10;
    for (const FallSpeed& row : kFallSpeedTable) {
        if (row.stagesWon == stagesWon) return row.bounceSpeed;
    }
    return std::nullopt;
}

// Late stages give a single shot.
constexpr float kSingleShotAfter = 13;
constexpr float kSingleShotAfterWinning = 12;
// The gap narrows with each of the first eleven stages won, then stays.
constexpr float kGapNarrowsUpTo = 10;
constexpr float kGapStep = 4;
constexpr float kFirstGapBottom = 119;
constexpr float kFirstGapTop = 17;

// A shot past the hook's x has cut the rope.
constexpr float kRopeX = 290;
// Below this the figure has landed on the spikes.
constexpr float kSpikesY = 149;

constexpr float kBuildingColour = 8;
constexpr float kWallColour = 7;
constexpr float kRopeColour = 6;
constexpr float kMattressColour = 3;
constexpr float kFallTrailColour = 11;

constexpr std::string_view kSpikesSprite = "C15 e6f6e6f6e6f6e6f6e6f6";
constexpr std::string_view kHookSprite = "C15 D6F5G5H5  ";
constexpr const char* kJingle = "O2 T255 CDG";

// Where the mattress's moving corner stands before the rope is cut.
constexpr float kStandingCornerX = 46;
constexpr float kStandingCornerY = 125;
constexpr int kFallSteps = 150;
constexpr float kFallStep = 0.2f;

// The mattress's outline with its moving corner at (cornerX, cornerY); its short top edge keeps
// its standing place even while the mattress falls.
void drawMattress(Machine& machine, float cornerX, float cornerY, float colour) {
    machine.line(80, 159, cornerX, cornerY, colour, LineKind::Segment);
    machine.line(46, 125, 54, 117, colour, LineKind::Segment);
    machine.line(cornerX + 8, cornerY - 8, 88, 151, colour, LineKind::Segment);
    machine.line(88, 151, 80, 159, colour, LineKind::Segment);
}

// The whole scene, drawn over itself every update: nothing of it is erased piecemeal.
void drawScene(Machine& machine, const Stage& stage) {
    machine.line(250, 6, 313, 159, kBuildingColour, LineKind::FilledBox);
    machine.line(240, 6, 249, 16, kWallColour, LineKind::FilledBox);
    machine.drawSpriteAt(6, 159, kSpikesSprite);
    machine.drawSpriteAt(290, 6, kHookSprite);
    machine.line(290, 20, 250, 141, kRopeColour, LineKind::Segment);
    machine.line(250, 140, 81, 143, kRopeColour, LineKind::Segment);
    drawMattress(machine, kStandingCornerX, kStandingCornerY, kMattressColour);
    machine.line(240, 120, 249, 140, kWallColour, LineKind::FilledBox);
    machine.line(240, stage.gapBottom, 249, 120, kWallColour, LineKind::FilledBox);
    machine.line(240, 16, 249, stage.gapTop, kWallColour, LineKind::FilledBox);
}

// A stretch of the wall's height that stops shots; both ends let them pass.
struct WallZone {
    float above;
    float below;
};

bool stoppedBy(const WallZone& zone, const ShotSlot& shot) {
    return shot.x > 239 && shot.x < 249 && shot.y > zone.above && shot.y < zone.below;
}

void stopShot(Round& round, const ShotSlot& shot) {
    round.machine.line(shot.x - 6, shot.y - 2, shot.x + 3, shot.y + 2, 0, LineKind::FilledBox);
    freeShot(shot);
    round.tone(40, 1);
}

// The spent ammunition is not given back: a stopped shot is lost for the stage.
void stopShotsAtWall(Round& round, const Stage& stage) {
    const WallZone zones[] = {{stage.gapBottom, 120}, {16, stage.gapTop}, {119, 140}};
    for (const WallZone& zone : zones) {
        for (const ShotSlot& shot : shotSlotsOf(round.arena)) {
            if (stoppedBy(zone, shot)) stopShot(round, shot);
        }
    }
}

// The next stage starts near the top with fresh shots and, early on, a narrower gap.
void startNextStage(Round& round, const Stage& stage) {
    ArenaState& arena = round.arena;
    arena.playerY = 25 + floorOf(round.machine.random() * 35);
    for (const ShotSlot& shot : shotSlotsOf(arena)) freeShot(shot);
    arena.bounceDir = kBounceDown;
    arena.ammo = stage.stagesWon > kSingleShotAfterWinning ? 1 : 2;
    arena.fireRequest = 0;
    if (stage.stagesWon <= kGapNarrowsUpTo) {
        stage.gapBottom -= kGapStep;
        stage.gapTop += kGapStep;
    }
}

// The rope vanishes into the building and the floor, and the mattress tips over, leaving a
// light trail from standing to lying.
void dropMattress(Round& round, const Stage& stage) {
    Machine& machine = round.machine;
    round.tone(40, 4);
    machine.line(290, 20, 250, 141, kBuildingColour, LineKind::Segment);
    round.tone(100, 2);
    machine.line(250, 140, 84, 143, 0, LineKind::Segment);  // stops short of the rope's end
    round.tone(150, 1);
    for (int step = 0; step < kFallSteps; ++step) {
        drawMattress(machine, stage.mattressX, stage.mattressY, kFallTrailColour);
        stage.mattressY += kFallStep;
        stage.mattressX -= kFallStep;
        round.tone(250, 0.1f);
    }
    round.tone(300, 4);
    machine.line(20, 149, 88, 159, kMattressColour, LineKind::FilledBox);
}

void winStage(Round& round, const Stage& stage) {
    startNextStage(round, stage);
    dropMattress(round, stage);
    stage.stagesWon += 1;
    if (round.shared.soundOn()) round.machine.playTune(kJingle);
    round.machine.clearScreen();
}

void printLevel(Machine& machine, float stagesWon) {
    machine.locate(22, 14);
    machine.printText("Level:", LineEnd::Stay);
    machine.printNumber(stagesWon, LineEnd::Newline);
}

}  // namespace

RoundStatus matressHoppingFrame(Round& round) {
    ArenaState& arena = round.arena;
    const Stage stage = stageOf(arena);
    if (const auto speed = fallSpeedFor(stage.stagesWon)) arena.bounceSpeed = *speed;
    if (stage.stagesWon > kSingleShotAfter) arena.ammo = 1;
    stage.mattressY = kStandingCornerY;
    stage.mattressX = kStandingCornerX;
    if (stage.gapBottom == 0) stage.gapBottom = kFirstGapBottom;
    if (stage.gapTop == 0) stage.gapTop = kFirstGapTop;
    drawScene(round.machine, stage);
    stopShotsAtWall(round, stage);
    // The rope comes before the landing: a cut in the last moment still saves the figure.
    if (arena.shot1X > kRopeX) winStage(round, stage);
    if (arena.shot2X > kRopeX) winStage(round, stage);
    printLevel(round.machine, stage.stagesWon);
    if (arena.playerY > kSpikesY) gameOverSequence(round);
    return endRoundIfOver(round, kGame, stage.stagesWon, stage.stagesWon, kMessageColumn);
}

}  // namespace sk
