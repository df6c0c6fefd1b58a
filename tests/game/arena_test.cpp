/*
 * Plays rounds step by step on a shared fixture and checks the arena's state, the screen and the
 * logged tones. A pass handles a key and, when enough passes have gone by for the speed factor,
 * runs an update that moves the figure and calls the minigame's frame routine. Keys first become
 * requests, which a later step turns into shots, thrusts or nudges if the ammunition and the state
 * of play allow. The tests either run whole passes or call these steps directly, in which case
 * they must keep that order.
 */
#include "arena/arena.h"

#include <gtest/gtest.h>

#include "arena/controls.h"
#include "arena/round_end.h"
#include "platform/pc_keys.h"
#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

// Counts the updates that reach the frame routine.
struct UpdateCounter {
    int updates = 0;
    // The routine holds a pointer to this counter, so the counter must outlive it. It answers
    // Playing, so the frame routine itself does not end the round.
    FrameRoutine routine() {
        return [this](Round&) {
            ++updates;
            return RoundStatus::Playing;
        };
    }
};

using ArenaLoop = RoundFixture;

TEST_F(ArenaLoop, RunsAnUpdateEveryCeilingOfSpeedFactorPasses) {
    // An update comes every ceil(speedFactor) passes: 2.4 rounds up to 3, which gives 12 / 3 = 4
    // updates, and 0.5 rounds up to 1, which gives 12. At 40 the twelve passes are too few for
    // even one.
    const std::pair<float, int> cases[] = {{1, 12}, {0.5f, 12}, {2.4f, 4}, {3, 4}, {40, 0}};
    for (const auto& [speedFactor, updates] : cases) {
        start(0);
        shared.speedFactor = speedFactor;
        // Starts each case from the same count, so that the number of updates depends on the speed
        // factor alone.
        arena.passCounter = 0;
        UpdateCounter counter;
        const auto routine = counter.routine();
        for (int pass = 0; pass < 12; ++pass) ASSERT_FALSE(runPass(*round, routine));
        EXPECT_EQ(counter.updates, updates) << speedFactor;
    }
}

TEST_F(ArenaLoop, PlusKeyBelowOneStillUpdatesEveryPassAndZeroBecomesOne) {
    // The script presses "+" twice, once for each of the two passes below.
    start(0, 1, "1 +\n2 +\n");
    shared.speedFactor = 1.5f;
    UpdateCounter counter;
    const auto routine = counter.routine();
    for (int pass = 0; pass < 2; ++pass) ASSERT_FALSE(runPass(*round, routine));
    // 1.5 - 1 = 0.5 updates every pass; 0.5 - 1 = -0.5 is set back to 1 at the end of its pass.
    EXPECT_EQ(shared.speedFactor, 1.0f);
    // Counted from here, so that only the pass after the reset to 1 is judged.
    const int before = counter.updates;
    runPass(*round, routine);
    EXPECT_EQ(counter.updates, before + 1);
}

TEST_F(ArenaLoop, FreshRoundAndItsFirstUpdate) {
    start(3);
    EXPECT_EQ(arena.playerX, 28);
    EXPECT_GE(arena.playerY, 25);
    EXPECT_LE(arena.playerY, 74);
    EXPECT_EQ(arena.bounceDir, "D");
    EXPECT_EQ(arena.bounceSpeed, 2);
    EXPECT_EQ(arena.shot1State, "F");
    EXPECT_EQ(arena.shot2State, "F");
    EXPECT_EQ(arena.ammo, 2);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(arena.roundScores[static_cast<std::size_t>(n)], 0);
    EXPECT_EQ(arena.roundScores[8], 3);
    // The starting height varies between 25 and 74, so the first update is checked as a
    // difference: direction "D" at speed 2 adds 2 to playerY.
    const float startY = arena.playerY;
    shared.speedFactor = 1;
    UpdateCounter counter;
    runPass(*round, counter.routine());
    EXPECT_EQ(arena.playerY, startY + 2);
    EXPECT_EQ(screen().pixel(30, 170), 14);
    EXPECT_EQ(screen().pixel(39, 175), 14);
    EXPECT_EQ(screen().pixel(34, 172), 0);  // the gap between the two blocks
    EXPECT_EQ(screen().pixel(5, 5), 15);    // the field border
    EXPECT_EQ(row(22).substr(0, 3), " A:");
}

TEST_F(ArenaLoop, SpeedBarFollowsTheSpeedFactorAndIsNeverCleared) {
    start(0);
    shared.speedFactor = 10;
    // One pass short of the factor, so that the single pass below brings an update; the 2 further
    // down does the same for a factor of 3.
    arena.passCounter = 9;
    UpdateCounter counter;
    const auto routine = counter.routine();
    runPass(*round, routine);
    EXPECT_EQ(screen().pixel(14, 3), 15);
    EXPECT_EQ(screen().pixel(15, 3), 0);
    shared.speedFactor = 3;
    arena.passCounter = 2;
    runPass(*round, routine);
    // In both checks the black pixel lies at the speed factor plus 5: 15 for 10, and 8 for 3.
    // Pixel 12 is beyond it and keeps the white of the earlier bar.
    EXPECT_EQ(screen().pixel(8, 3), 0);
    EXPECT_EQ(screen().pixel(12, 3), 15);  // left over from the longer bar
}

using Controls = RoundFixture;

TEST_F(Controls, EmptyAmmunitionLocksFireAndThrustsUntilTheTop) {
    start(3, 1, "1 Space\n2 Up\n3 Left\n");
    arena.ammo = 0;
    // So high that the three passes handle their keys without reaching an update, which would move
    // the figure.
    shared.speedFactor = 1000;
    UpdateCounter counter;
    const auto routine = counter.routine();
    for (int pass = 0; pass < 3; ++pass) runPass(*round, routine);
    EXPECT_EQ(arena.shot1State, "F");
    EXPECT_EQ(arena.bounceSpeed, 2);
    // -1000 marks a locked request. The presses of Space and Up leave it as it is, so neither
    // becomes an action.
    EXPECT_EQ(arena.fireRequest, -1000);
    EXPECT_EQ(shared.upDownRequest, -1000);
    EXPECT_GT(arena.driftLeft, 0);  // nudges are never locked
    EXPECT_TRUE(log.tones.empty());
    // One step above the top while still rising. bounceAndRefill() puts the figure back at 20,
    // turns it downwards, refills the ammunition to 2 and sets both locked requests to 0, which
    // frees them.
    arena.playerY = 19;
    arena.bounceDir = "U";
    bounceAndRefill(*round);
    EXPECT_EQ(arena.ammo, 2);
    EXPECT_EQ(arena.playerY, 20);
    EXPECT_EQ(arena.bounceDir, "D");
    EXPECT_EQ(arena.fireRequest, 0);
    EXPECT_EQ(shared.upDownRequest, 0);
}

TEST_F(Controls, ShotFromTheRightmostFigureIsFreedOnItsSixtyEighthUpdate) {
    start(0);
    arena.playerX = 38;
    arena.fireRequest = 1;
    actOnRequests(*round);
    // A shot starts 7 to the right of playerX: 38 + 7 = 45.
    EXPECT_EQ(arena.shot1X, 45);
    EXPECT_EQ(arena.ammo, 1);
    ASSERT_EQ(log.tones.size(), 1u);
    EXPECT_EQ(log.tones[0].frequency, 40);
    for (int update = 1; update <= 68; ++update) {
        // Checked before the move, so the shot must still be in flight as its 68th update begins,
        // and be free once that update is done.
        ASSERT_EQ(arena.shot1State, "N") << update;
        moveShots(arena);
        drawShots(*round);
    }
    EXPECT_EQ(arena.shot1State, "F");
    EXPECT_EQ(arena.shot1X, 0);
}

TEST_F(Controls, FireWithBothShotsInFlightCostsNothing) {
    start(0);
    fly(1, 100, 50);
    fly(2, 120, 50);
    arena.fireRequest = 1;
    actOnRequests(*round);
    EXPECT_EQ(arena.ammo, 2);
    EXPECT_TRUE(log.tones.empty());
    // The request is used up although nothing was fired; left standing, it would fire as soon as a
    // shot came free.
    EXPECT_EQ(arena.fireRequest, 0);
}

TEST_F(Controls, ThrustsChangeTheBounceSpeedWithinItsLimits) {
    struct Case {
        const char* dir;
        float speed;
        float request;
        float expected;
    };
    // A request of 1 adds one to the speed on the way down and takes one off on the way up; -1
    // does the reverse. The result stays within 1 to 3, so "D" at 3 stays at 3 and "U" at 1 stays
    // at 1.
    const Case cases[] = {{"D", 2, 1, 3},  {"D", 3, 1, 3},  {"U", 2, 1, 1}, {"U", 1, 1, 1},
                          {"U", 2, -1, 3}, {"D", 1, -1, 1}, {"D", 2, -1, 1}};
    for (const auto& c : cases) {
        start(3);
        arena.bounceDir = c.dir;
        arena.bounceSpeed = c.speed;
        shared.upDownRequest = c.request;
        actOnRequests(*round);
        EXPECT_EQ(arena.bounceSpeed, c.expected) << c.dir << c.speed << c.request;
        EXPECT_EQ(arena.ammo, 1);  // even at the limit a thrust costs one
        EXPECT_EQ(shared.upDownRequest, 0);
    }
    start(1);  // the first minigame has no thrusts
    shared.upDownRequest = 1;
    actOnRequests(*round);
    EXPECT_EQ(arena.ammo, 2);
}

TEST_F(Controls, OneNudgeDriftsFartherAtHigherBounceSpeeds) {
    const std::pair<float, float> cases[] = {{1, 2.9f}, {2, 4.05f}, {3, 5.37f}};
    for (const auto& [speed, distance] : cases) {
        start(0);
        arena.playerX = 20;
        arena.bounceSpeed = speed;
        // -1 is a nudge to the right: playerX grows and driftRight carries the movement.
        arena.leftRightRequest = -1;
        actOnRequests(*round);
        // Forty updates let the drift run down to 0, as the last check confirms, so the distance
        // measured is the final one.
        for (int update = 0; update < 40; ++update) drift(arena);
        EXPECT_NEAR(arena.playerX - 20, distance, 0.03f) << speed;
        EXPECT_EQ(arena.driftRight, 0);
    }
}

TEST_F(Controls, KeysActOnlyOnTheirExactLetters) {
    start(0);
    // The key switches between 0 and 1, but a value of 10 also counts as sound off and goes to 0,
    // not to some other nonzero value.
    const std::pair<float, float> sound[] = {{0, 1}, {1, 0}, {10, 0}};
    for (const auto& [before, after] : sound) {
        shared.soundOff = before;
        EXPECT_EQ(actOnKey(*round, "s"), KeyOutcome::Stay);
        EXPECT_EQ(shared.soundOff, after) << before;
    }
    shared.soundOff = 0;
    EXPECT_EQ(actOnKey(*round, "S"), KeyOutcome::Stay);
    EXPECT_EQ(actOnKey(*round, "K"), KeyOutcome::Stay);
    EXPECT_EQ(shared.soundOff, 0);
    EXPECT_EQ(actOnKey(*round, "c"), KeyOutcome::Credits);
    EXPECT_EQ(actOnKey(*round, "\x1b"), KeyOutcome::Quit);
    shared.speedFactor = 5;
    // "+" lowers the factor, since fewer passes for an update make a faster game; "-" raises it
    // again.
    actOnKey(*round, "+");
    EXPECT_EQ(shared.speedFactor, 4);
    actOnKey(*round, "-");
    EXPECT_EQ(shared.speedFactor, 5);
}

// What a round keeps of its keys for the run's fingerprint: the controls that changed its play,
// in order, and no press that changed nothing.
TEST_F(Controls, KeepOnlyTheControlsThatChangeThePlayInTheirOrder) {
    const std::string kUpdate = "update";  // the drift's decay between two passes
    struct Case {
        const char* what;
        int game;
        std::vector<std::string> steps;
        std::string kept;
        bool shotsInFlight = false;
        float ammo = 2;
    };
    const std::string up(pc_key::kUp), down(pc_key::kDown), left(pc_key::kLeft),
        right(pc_key::kRight), space(pc_key::kSpace);
    // Two nudges to the same side count once until an update has let the drift decay, hence "L"
    // against "LL". In the last row the shot and the thrust use up exactly the 2 units of
    // ammunition, so all four controls take effect.
    const std::vector<Case> cases = {
        {"a shot", 0, {space}, "F"},
        {"a shot with both in flight", 0, {space}, "", true},
        {"a thrust with no ammunition", 3, {up}, "", false, 0},
        {"a thrust where up and down do not thrust", 1, {up, down}, ""},
        {"two thrusts", 3, {up, down}, "UD"},
        {"a second nudge before the next update", 0, {left, left}, "L"},
        {"a second nudge after it", 0, {left, kUpdate, left}, "LL"},
        {"sound, speed and a key of no use", 0, {"s", "+", "-", "x"}, ""},
        {"each in turn", 3, {right, space, up, left}, "RFUL"},
    };
    for (const Case& c : cases) {
        start(c.game);
        arena.driftLeft = arena.driftRight = 0;  // a round's set-up leaves the last drift
        arena.ammo = c.ammo;
        // The comma makes both calls the body of the if; a semicolon in its place would let the
        // second shot fly in every case.
        if (c.shotsInFlight) fly(1, 100, 50), fly(2, 120, 50);
        for (const std::string& step : c.steps) {
            if (step == kUpdate) {
                drift(arena);
                continue;
            }
            // Locking comes before the key: with no ammunition the press of Up must find its
            // request already locked, or the thrust would be kept.
            lockEmptyAmmunition(*round);
            actOnKey(*round, step);
            actOnRequests(*round);
        }
        EXPECT_EQ(arena.controls, c.kept) << c.what;
    }
    // The last case left "RFUL" behind, so there is something here for the set-up to clear.
    setUpRound(*round);
    EXPECT_EQ(arena.controls, "") << "each round keeps its own";
}

TEST_F(Controls, ResetKeyBeepsOnlyWithSoundOn) {
    for (const float soundOff : {0.0f, 1.0f}) {
        start(4, 3);
        shared.soundOff = soundOff;
        // Away from the value of 6 expected below, as level 3 is from 1, so that both resets can
        // be seen.
        shared.menuCursorRow = 12;
        EXPECT_EQ(actOnKey(*round, "k"), KeyOutcome::LeaveForMenu);
        EXPECT_EQ(shared.menuCursorRow, 6);
        EXPECT_EQ(shared.level, 1);
        // The second turn expects no tone at all, so start() must begin with an empty log.
        EXPECT_EQ(log.tones.size(), soundOff == 0 ? 1u : 0u);
        if (soundOff == 0) {
            EXPECT_EQ(log.tones[0].frequency, 300);
        }
    }
}

using RoundEnd = RoundFixture;

TEST_F(RoundEnd, RingsStayWithinTheBoxAroundTheFigure) {
    start(3);
    // Clears the field, so that colour 4 found afterwards comes from the sequence alone.
    machine->clearScreen();
    arena.playerX = 28;
    arena.playerY = 100;
    gameOverSequence(*round);
    EXPECT_EQ(arena.gameOver, 1);
    EXPECT_EQ(log.tones.size(), 120u);
    EXPECT_TRUE(oneAfterAnother(log.tones));
    bool red = false;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Text row 15 begins at pixel row (15 - 1) * 8 = 112. The GAME-OVER there is in colour
            // 4 as well and would be taken for part of a ring.
            if (screen().pixel(x, y) != 4 || y >= 112) continue;
            red = true;
            // a ring of radius 1 reaches one pixel beyond its centre
            EXPECT_GE(x, 15 - 1);
            EXPECT_LE(x, 34 + 1);
            EXPECT_GE(y, 95 - 1);
            EXPECT_LE(y, 106 + 1);
        }
    // Without this the test would also pass if no ring had been drawn.
    EXPECT_TRUE(red);
    EXPECT_EQ(row(15).substr(14), "GAME-OVER");
    EXPECT_EQ(screen().characterColourAt(15, 15), 4);
}

TEST_F(RoundEnd, AnnouncesOnlyAStrictlyBetterScore) {
    struct Case {
        float best, offered, stored, expectedBest;
        bool message;
    };
    // Minigame 2 stores its time rounded, halves to even.
    const Case cases[] = {{12, 12, 12, 12, false},
                          {12, 12.5f, 12, 12, true},
                          {12, 13.5f, 14, 14, true},
                          {5, 3, 3, 5, false}};
    for (const auto& c : cases) {
        start(2, 1, "1 Enter\n");
        shared.highScores[2] = c.best;
        roundEnd(*round, 2, c.offered, c.stored, 3);
        EXPECT_EQ(shared.highScores[2], c.expectedBest);
        // The message names the score that was beaten, so it is built from c.best and not from the
        // new value.
        const std::string message = c.message ? "You beat the old score of " +
                                                    std::to_string(static_cast<int>(c.best)) + " !"
                                              : "";
        EXPECT_EQ(row(10), c.message ? "  " + message : "");
    }
}

}  // namespace
}  // namespace sk::test
