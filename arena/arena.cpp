/*
 * Plays one round in the arena until a key or the frame routine ends it. runArena sets the round
 * up and repeats runPass, which draws the scenery, runs an update once enough passes have gone by,
 * then draws the shots and acts on one polled key. The steps share a Round, which brings together
 * the machine, the state and the rules, while the caller's frame routine has the last word in each
 * update. A pass that returns a screen ends the loop; an empty result asks for another pass.
 */
#include "arena/arena.h"

#include "arena/arena_sprites.h"
#include "arena/controls.h"
#include "arena/shot_slots.h"
#include "platform/numbers.h"

namespace sk {

// Puts the arena's state and picture at their start. The pass counter and the speed factor are not
// touched, so they stay as the caller passed them in.
void setUpRound(Round& round) {
    Machine& machine = round.machine;
    ArenaState& arena = round.arena;
    machine.setColour(kArenaWhite);
    machine.clearScreen();
    // floorOf keeps the height a whole number: a random 0.73 gives 36.5, floored to 36, so playerY
    // is 61.
    arena.playerY = floorOf(machine.random() * 50) + 25;
    arena.playerX = 28;
    arena.shot1Y = arena.shot1X = arena.shot2Y = arena.shot2X = 0;
    arena.bounceDir = kBounceDown;
    arena.bounceSpeed = 2;
    arena.shot1State = kShotFree;
    arena.shot2State = kShotFree;
    arena.ammo = 2;
    round.shared.upDownRequest = 0;
    arena.leftRightRequest = 0;
    arena.fireRequest = 0;
    arena.ammoRefill = 2;
    arena.gameOver = 0;
    arena.scratchA = arena.scratchB = arena.scratchC = arena.scratchD = 0;
    // Every minigame's score starts afresh, whichever one this round plays.
    for (std::size_t n = 0; n < arena.roundScores.size(); ++n)
        arena.roundScores[n] = round.rules[n].startingScore;
    arena.verdict.reset();
    arena.controls.clear();
    machine.drawSpriteAt(26, 155, kBouncePadSprite);
    machine.drawSpriteAt(30, 18, kRefillBoxSprite);
    machine.line(kField.left, kField.top, kField.right, kField.bottom, kArenaWhite, LineKind::Box);
    machine.drawSpriteAt(arena.playerX, arena.playerY, kShooterSprite);
}

// Drawn at the start of each pass, before an update moves anything, so the shooter appears where
// the previous pass left it.
void drawScenery(Machine& machine, const ArenaState& arena) {
    machine.locate(22, 2);
    machine.printText("A:", LineEnd::Newline);
    machine.line(kField.left, kField.top, kField.right, kField.bottom, kArenaWhite, LineKind::Box);
    machine.drawSpriteAt(26, 155, kBouncePadSprite);
    machine.drawSpriteAt(30, 18, kRefillBoxSprite);
    machine.line(kField.left, kField.top, kField.left, kField.bottom, kArenaWhite,
                 LineKind::Segment);
    machine.line(kField.right, kField.top, kField.right, kField.bottom, kArenaWhite,
                 LineKind::Segment);
    machine.drawSpriteAt(arena.playerX, arena.playerY, kShooterSprite);
    machine.drawSpriteAt(13, arena.playerY - 8, kFigureEraserSprite);
}

namespace {

// The bar is never cleared, so after a big step down the old end stays white.
void drawSpeedBar(Round& round) {
    // Blacking the end point lets the bar shrink by one step: from 10 to 9, the point at 10 is
    // already black. From 10 to 6, only the point at 6 is blacked, and 7 to 9 stay white.
    const float end = kField.left + round.shared.speedFactor;
    round.machine.line(kField.left, 3, end, 3, kArenaWhite, LineKind::Segment);
    round.machine.line(end, 3, end, 3, kArenaBlack, LineKind::Segment);
}

void drawAmmunitionGauge(Round& round) {
    Machine& machine = round.machine;
    const float ammo = round.arena.ammo;
    // Two cells: both yellow at 2, the right one black at 1, and one black box over both at 0.
    // With another value the gauge keeps its last picture.
    if (ammo == 2 || ammo == 1) {
        machine.line(30, 170, 33, 175, kArenaYellow, LineKind::FilledBox);
        machine.line(36, 170, 39, 175, ammo == 2 ? kArenaYellow : kArenaBlack, LineKind::FilledBox);
    } else if (ammo == 0) {
        machine.line(30, 170, 39, 175, kArenaBlack, LineKind::FilledBox);
    }
}

RoundStatus runUpdate(Round& round, const FrameRoutine& frameRoutine) {
    ArenaState& arena = round.arena;
    // Counting starts again at each update: with a speed factor of 3, two passes go by without one
    // and the third updates, so a smaller factor makes a faster game.
    arena.passCounter = 0;
    moveFigureVertically(arena);
    moveShots(arena);
    drawSpeedBar(round);
    drawAmmunitionGauge(round);
    bounceAndRefill(round);
    drift(arena);
    // Runs last, so that it judges positions after the moves, the bounce and the drift; its status
    // decides whether the round is over.
    return frameRoutine(round);
}

NextScreen screenAfter(KeyOutcome outcome) {
    switch (outcome) {
        case KeyOutcome::LeaveForMenu:
            return NextScreen::Menu;
        case KeyOutcome::Credits:
            return NextScreen::Credits;
        case KeyOutcome::Quit:
            return NextScreen::Quit;
        // runPass handles Stay before calling, so this case only completes the switch.
        case KeyOutcome::Stay:
            break;
    }
    return NextScreen::Arena;
}

}  // namespace

std::optional<NextScreen> runPass(Round& round, const FrameRoutine& frameRoutine) {
    Machine& machine = round.machine;
    SharedState& shared = round.shared;
    ArenaState& arena = round.arena;
    drawScenery(machine, arena);
    arena.passCounter += 1;
    // The order of the two conditions matters: runUpdate moves things, so it may run only once the
    // counter is due. When it reports Over, the pass ends before the shots are drawn or a key is
    // polled.
    if (arena.passCounter >= shared.speedFactor &&
        runUpdate(round, frameRoutine) == RoundStatus::Over)
        return NextScreen::Menu;
    lockEmptyAmmunition(round);
    drawShots(round);
    shared.lastKey = machine.pollKey();
    const KeyOutcome outcome = actOnKey(round, shared.lastKey);
    // A key that leaves the arena ends the pass before pending requests are acted on.
    if (outcome != KeyOutcome::Stay) return screenAfter(outcome);
    actOnRequests(round);
    // At 1 an update already runs on every pass; a lower factor would add no speed and would put
    // the speed bar's end on or beyond the field's left edge.
    if (shared.speedFactor <= 0) shared.speedFactor = 1;
    return std::nullopt;
}

NextScreen runArena(Machine& machine, SharedState& shared, ArenaState& arena,
                    const ArenaRules& rules, const FrameRoutine& frameRoutine) {
    Round round{machine, shared, arena, rules};
    setUpRound(round);
    while (true) {
        if (const auto next = runPass(round, frameRoutine)) return *next;
    }
}

}  // namespace sk
