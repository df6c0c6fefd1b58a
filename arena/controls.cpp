/*
 * Carries the player's input from a key to the movement it causes. A key either leaves the arena,
 * changes a setting or adjusts a signed request count; acting on the requests then turns a count
 * into a thrust, a drift or a shot. The per-update functions move the figure and the shots by the
 * speed, direction and drift left there. Empty ammunition locks the thrust and fire counts far
 * below zero until the top of the bounce refills it and clears them.
 */
#include "arena/controls.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "arena/arena_sprites.h"
#include "arena/shot_slots.h"
#include "platform/pc_keys.h"
#include "state/round_controls.h"

namespace sk {

namespace {

// The arena's keys; only the first match acts and letters are compared exactly.
enum class KeyAction {
    Up,
    Down,
    Left,
    Right,
    Fire,
    Reset,
    ToggleSound,
    Quit,
    Faster,
    Slower,
    Credits
};

struct KeyBinding {
    std::string_view key;
    KeyAction action;
};

constexpr std::array<KeyBinding, 11> kKeyTable{{
    {pc_key::kUp, KeyAction::Up},
    {pc_key::kDown, KeyAction::Down},
    {pc_key::kLeft, KeyAction::Left},
    {pc_key::kRight, KeyAction::Right},
    {pc_key::kSpace, KeyAction::Fire},
    {"k", KeyAction::Reset},
    {"s", KeyAction::ToggleSound},
    {pc_key::kEscape, KeyAction::Quit},
    {"+", KeyAction::Faster},
    {"-", KeyAction::Slower},
    {"c", KeyAction::Credits},
}};

// Keys change a request by one, so a count this low stays far from the values that act: from -1000
// it takes 999 up presses to reach -1, and another call of lockEmptyAmmunition puts it back.
constexpr float kRequestLock = -1000;
constexpr float kTopOfBounce = 20;
constexpr float kBouncePad = 150;
constexpr float kLeftmostX = 13;
constexpr float kRightmostX = 38;
constexpr float kDriftDecay = 0.045f;
constexpr float kRightWall = 315;

// resetMenuChoice also zeroes upDownRequest, which the menu's pointer shares, so a pending or
// locked thrust does not go along to the menu.
KeyOutcome resetToMenu(Round& round) {
    round.tone(300, 2);
    resetMenuChoice(round.shared);
    return KeyOutcome::LeaveForMenu;
}

// s switches between on and off; after sound was refused at start-up it switches it on.
void toggleSound(SharedState& shared) {
    shared.soundOff = shared.soundOff == 0 ? 1 : 0;
}

// A control that changed the play, kept in the order it came.
void used(ArenaState& arena, Control control) {
    arena.controls += static_cast<char>(control);
}

enum class Thrust { Upward, Downward };

// The request is cleared first, so one press gives one thrust. The ammunition is spent even when
// the limits below leave the speed as it was.
void thrust(Round& round, Thrust direction) {
    ArenaState& arena = round.arena;
    round.shared.upDownRequest = 0;
    round.tone(50, 0.5f);
    const bool upward = direction == Thrust::Upward;
    round.machine.drawSpriteAt(arena.playerX + 2, arena.playerY + (upward ? -8 : 8),
                               upward ? kUpwardSparkSprite : kDownwardSparkSprite);
    arena.ammo -= 1;
    // Firing downwards pushes the figure up, firing upwards pushes it down.
    const bool faster = (arena.bounceDir == kBounceDown) == upward;
    if (arena.bounceDir == kBounceDown || arena.bounceDir == kBounceUp)
        arena.bounceSpeed += faster ? 1 : -1;
    // The speed stays positive, so a thrust can slow the bounce but not reverse it: slowing from 1
    // gives 0, which becomes 1 again.
    arena.bounceSpeed = std::clamp(arena.bounceSpeed, 1.0f, 3.0f);
    used(arena, upward ? Control::ThrustUp : Control::ThrustDown);
}

// The drift is set, not added: a second nudge restarts it, and one before the next update sets
// the same drift again.
void nudge(ArenaState& arena, float& drift, Control control) {
    // A faster bounce gives a wider nudge: speed 1 sets about 0.49, which drift() wears off in 11
    // updates, and speed 3 sets about 0.67, which lasts 15.
    const float set = arena.bounceSpeed / 11 + 0.4f;
    // Equal means that no decay or change of speed came since the last nudge, so the press alters
    // nothing and is not recorded.
    if (drift != set) used(arena, control);
    drift = set;
}

void fire(Round& round) {
    ArenaState& arena = round.arena;
    // Cleared before the search, so a press while both shots fly is dropped without costing
    // ammunition instead of firing later.
    arena.fireRequest = 0;
    const auto slots = shotSlotsOf(arena);
    const auto freeSlot = std::find_if(slots.begin(), slots.end(), [](const ShotSlot& slot) {
        return slot.state != kShotInFlight;
    });
    if (freeSlot == slots.end()) return;
    round.tone(40, 1);
    arena.ammo -= 1;
    freeSlot->state = kShotInFlight;
    freeSlot->y = arena.playerY;
    // With playerX at 28 the shot starts at 35 and, at 4 pixels an update, reaches the wall at 315
    // after 70 updates.
    freeSlot->x = arena.playerX + 7;
    used(arena, Control::Shot);
}

}  // namespace

KeyOutcome actOnKey(Round& round, const std::string& key) {
    const auto binding = std::find_if(kKeyTable.begin(), kKeyTable.end(),
                                      [&](const KeyBinding& b) { return key == b.key; });
    if (binding == kKeyTable.end()) return KeyOutcome::Stay;
    ArenaState& arena = round.arena;
    SharedState& shared = round.shared;
    switch (binding->action) {
        case KeyAction::Up:
            shared.upDownRequest += 1;
            break;
        case KeyAction::Down:
            shared.upDownRequest -= 1;
            break;
        case KeyAction::Left:
            arena.leftRightRequest += 1;
            break;
        case KeyAction::Right:
            arena.leftRightRequest -= 1;
            break;
        case KeyAction::Fire:
            arena.fireRequest += 1;
            break;
        case KeyAction::Reset:
            return resetToMenu(round);
        case KeyAction::ToggleSound:
            toggleSound(shared);
            break;
        case KeyAction::Quit:
            return KeyOutcome::Quit;
        case KeyAction::Faster:
            // An update comes once in speedFactor passes, so a smaller factor makes the play
            // faster.
            shared.speedFactor -= 1;
            break;
        case KeyAction::Slower:
            shared.speedFactor += 1;
            break;
        case KeyAction::Credits:
            return KeyOutcome::Credits;
    }
    return KeyOutcome::Stay;
}

void actOnRequests(Round& round) {
    ArenaState& arena = round.arena;
    SharedState& shared = round.shared;
    // Dropped before the tests below, so in a minigame without thrusts a press costs no ammunition
    // and leaves no record.
    if (!round.gameRules().thrusts) shared.upDownRequest = 0;
    if (shared.upDownRequest == 1) thrust(round, Thrust::Upward);
    if (shared.upDownRequest == -1) thrust(round, Thrust::Downward);
    // Left and right set separate drifts, so opposite nudges overlap and partly cancel in drift().
    if (arena.leftRightRequest == 1) {
        arena.leftRightRequest = 0;
        nudge(arena, arena.driftLeft, Control::NudgeLeft);
    }
    if (arena.leftRightRequest == -1) {
        arena.leftRightRequest = 0;
        nudge(arena, arena.driftRight, Control::NudgeRight);
    }
    if (arena.fireRequest > 0) fire(round);
}

void lockEmptyAmmunition(Round& round) {
    if (round.arena.ammo > 0) return;
    // Nudges cost no ammunition, so leftRightRequest is not locked.
    round.arena.fireRequest = kRequestLock;
    round.shared.upDownRequest = kRequestLock;
}

void drawShots(Round& round) {
    const auto slots = shotSlotsOf(round.arena);
    for (const ShotSlot& slot : slots)
        if (slot.state == kShotInFlight) round.machine.drawSpriteAt(slot.x, slot.y, kShotSprite);
    for (const ShotSlot& slot : slots) {
        if (slot.x < kRightWall) continue;
        // Wipes the shot's last picture at its height, so it must come before freeShot, which sets
        // y to 0.
        round.machine.line(312, slot.y - 2, 318, slot.y + 2, 0, LineKind::FilledBox);
        freeShot(slot);
    }
}

void moveFigureVertically(ArenaState& arena) {
    if (arena.bounceDir == kBounceUp) arena.playerY -= arena.bounceSpeed;
    if (arena.bounceDir == kBounceDown) arena.playerY += arena.bounceSpeed;
}

void moveShots(ArenaState& arena) {
    for (const ShotSlot& slot : shotSlotsOf(arena))
        if (slot.state == kShotInFlight) slot.x += 4;
}

void bounceAndRefill(Round& round) {
    ArenaState& arena = round.arena;
    // The figure is not moved back up, so it may stand a pixel or two below the pad.
    if (arena.playerY >= kBouncePad) arena.bounceDir = kBounceUp;
    // From 21 at speed 3 the figure comes to 18 and is put back at 20. As 20 lies outside this
    // test, standing there does not refill again.
    if (arena.playerY <= kTopOfBounce - 1) {
        arena.ammo = arena.ammoRefill;
        arena.bounceDir = kBounceDown;
        // Clearing both requests also lifts the lock of lockEmptyAmmunition; refilled ammunition
        // alone would leave the keys dead.
        arena.fireRequest = 0;
        round.shared.upDownRequest = 0;
        arena.playerY = kTopOfBounce;
    }
}

void drift(ArenaState& arena) {
    arena.playerX += arena.driftRight;
    arena.playerX -= arena.driftLeft;
    // The decay follows the move, so a nudge's full amount is applied once. Without the floor at 0
    // the drift would turn negative and push the figure back.
    arena.driftRight = std::max(arena.driftRight - kDriftDecay, 0.0f);
    arena.driftLeft = std::max(arena.driftLeft - kDriftDecay, 0.0f);
    arena.playerX = std::clamp(arena.playerX, kLeftmostX, kRightmostX);
}

}  // namespace sk
