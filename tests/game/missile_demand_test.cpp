/*
 * Runs the frame routine of minigame 3 one update at a time and checks how two missiles advance,
 * wander, get hit and end the round. Their x positions are in arena.scratchA and scratchB and
 * their push-back counters in scratchC and scratchD, while heights and wander rolls are in the
 * minigame's own values. A test calls start(), overwrites the positions it needs, places shots
 * with fly() and then calls update(). Shots stay where fly() put them, because nothing here runs
 * the rest of the arena.
 */
#include "games/missile_demand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/machine_time.h"
#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

struct MissileDemand : RoundFixture {
    // start() belongs to the base fixture and cannot reach these values, so they carry over from
    // one case to the next within a test. Cases that depend on a height set it again.
    MissileDemandValues own;

    RoundStatus update() { return missileDemandFrame(*round, own); }
    float deflections() const { return arena.roundScores[3]; }
    int tonesOf(int frequency) const {
        int count = 0;
        // The comparison counts as 1 or 0, so the sum is the number of matching tones.
        for (const auto& tone : log.tones) count += tone.frequency == frequency;
        return count;
    }
    // Missile 1 advancing at level 1 from x + 0.5, so that it stands at x in this update; a
    // height above the field keeps it on the top row, y 30, whatever its wander roll.
    void missileOneAtTopRow(float x) {
        arena.scratchA = x + 0.5f;
        own.missile1Y = 20;
    }
    // Missile 2 far off to the right, out of every shot's way.
    void missileTwoAway() {
        arena.scratchB = 5000;
        own.missile2Y = 100;
    }
};

TEST_F(MissileDemand, FirstUpdateBringsMissileOneInAtTheRightEdgeAndMissileTwoFurtherOut) {
    start(3);
    ASSERT_EQ(update(), RoundStatus::Playing);
    EXPECT_EQ(arena.scratchA, 320);
    // This is beyond the right edge of the screen, so the second missile arrives later than the
    // first.
    EXPECT_EQ(arena.scratchB, 450);
    for (const float y : {own.missile1Y, own.missile2Y}) {
        EXPECT_GE(y, 30);
        EXPECT_LE(y, 129);
        EXPECT_EQ(y, std::floor(y));
    }
    // Only the nose shows; its tip is 4 pixels left of the reference point.
    const int y = static_cast<int>(own.missile1Y);
    EXPECT_EQ(screen().pixel(316, y + 4), 7);
    EXPECT_EQ(screen().pixel(319, y + 1), 7);
    EXPECT_EQ(row(2), "           Deflect: 0");
}

TEST_F(MissileDemand, AnAdvancingMissileGoesLeftFasterAtEachLevel) {
    // At level 3 the first missile ends at 320 - 260 * 0.9 = 86, still far from x 10, where the
    // round would end. The first update only places the missiles, so the 260 steps are counted
    // after it.
    const std::pair<std::int16_t, float> cases[] = {{1, 0.5f}, {2, 0.7f}, {3, 0.9f}};
    for (const auto& [level, step] : cases) {
        start(3, level);
        update();
        for (int n = 0; n < 260; ++n) ASSERT_EQ(update(), RoundStatus::Playing);
        EXPECT_NEAR(arena.scratchA, 320 - 260 * step, 0.01) << level;
        EXPECT_NEAR(arena.scratchB, 450 - 260 * step, 0.01) << level;
    }
}

TEST_F(MissileDemand, WanderKeepsBothMissilesBetweenRowsThirtyAndOneHundredThirty) {
    // All the starting heights lie outside the limits, so the result is the limit itself whatever
    // the wander roll.
    const std::pair<float, float> cases[] = {{20, 30}, {29, 30}, {135, 130}, {131, 130}};
    for (const auto& [before, after] : cases) {
        start(3, 3);
        arena.scratchA = 200;
        arena.scratchB = 250;
        own.missile1Y = before;
        own.missile2Y = before;
        update();
        EXPECT_EQ(own.missile1Y, after) << before;
        EXPECT_EQ(own.missile2Y, after) << before;
        EXPECT_GE(own.missile1Roll, 1);
        EXPECT_LE(own.missile1Roll, 3);
    }
}

TEST_F(MissileDemand, EveryBoundOfTheHitBoxIsStrict) {
    struct Case {
        float x, y;
        bool hit;
    };
    // Missile 1 stands at (100, 30): the box is 95 < x < 130 and 28 < y < 40.
    const Case cases[] = {{95, 34, false},    {95.5f, 34, true}, {129.5f, 34, true},
                          {130, 34, false},   {110, 28, false},  {110, 28.5f, true},
                          {110, 39.5f, true}, {110, 40, false}};
    for (const Case& c : cases) {
        start(3);
        // The box reaches from 5 left to 30 right of the missile and from 2 above to 10 below it.
        // It is measured after the missile has moved, which is why the helper starts it half a
        // pixel further right.
        missileOneAtTopRow(100);
        missileTwoAway();
        fly(1, c.x, c.y);
        update();
        ASSERT_EQ(arena.scratchA, 100);
        ASSERT_EQ(own.missile1Y, 30);
        EXPECT_EQ(deflections(), c.hit ? 1 : 0) << c.x << ", " << c.y;
        EXPECT_EQ(arena.shot1State, c.hit ? "F" : "N") << c.x << ", " << c.y;
    }
}

TEST_F(MissileDemand, AHitScoresTheLevelFreesTheShotBlanksAroundItAndSounds) {
    start(3, 3);
    // At level 3 the step is 0.9, so the missile stands at 149.6 and not at 150; the pixel checks
    // below therefore round its position.
    missileOneAtTopRow(150);
    missileTwoAway();
    fly(1, 160, 34);
    update();
    EXPECT_EQ(deflections(), 3);
    // A hit sets the counter to 1 and the same update already takes 0.01 off it.
    EXPECT_FLOAT_EQ(arena.scratchC, 0.99f);
    EXPECT_EQ(arena.shot1State, "F");
    EXPECT_EQ(arena.shot1X, 0);
    EXPECT_EQ(arena.shot1Y, 0);
    ASSERT_EQ(log.tones.size(), 1u);
    EXPECT_EQ(log.tones[0].frequency, 120);
    EXPECT_EQ(log.tones[0].end - log.tones[0].start, 66 * kSoundUnit);
    EXPECT_EQ(row(2), "           Deflect: 3");
    // The missile's top edge inside the blanked box stays black until the next update.
    const int x = static_cast<int>(std::lround(arena.scratchA));
    EXPECT_EQ(screen().pixel(x + 10, 30), 0);
    update();
    EXPECT_EQ(screen().pixel(static_cast<int>(std::lround(arena.scratchA)) + 10, 30), 7);
}

TEST_F(MissileDemand, TwoShotsOnOneMissileBothScore) {
    start(3, 2);
    missileOneAtTopRow(150);
    missileTwoAway();
    fly(1, 160, 34);
    fly(2, 170, 36);
    update();
    // Both shots score the level, 2 + 2, since the missile can still be hit after the first shot
    // has reached it.
    EXPECT_EQ(deflections(), 4);
    EXPECT_EQ(tonesOf(120), 2);
    EXPECT_EQ(arena.shot2State, "F");
}

TEST_F(MissileDemand, AShotFreedByMissileOneCannotHitMissileTwoInTheSameUpdate) {
    start(3);
    missileOneAtTopRow(150);
    // Both missiles now stand at (150, 30), so the shot lies inside both boxes and only its
    // release by the first missile keeps it from counting twice.
    arena.scratchB = 150.5f;
    own.missile2Y = 20;
    fly(1, 160, 34);
    update();
    EXPECT_EQ(deflections(), 1);
    EXPECT_FLOAT_EQ(arena.scratchC, 0.99f);
    // The second missile was not hit: its counter went from 0 down by 0.01 without being set to 1.
    EXPECT_FLOAT_EQ(arena.scratchD, -0.01f);
}

TEST_F(MissileDemand, AHitMissileDriftsRightForAHundredUpdatesThenAdvancesAgain) {
    start(3);
    arena.scratchA = 200;
    own.missile1Y = 80;
    missileTwoAway();
    // The shot is 4 below the missile's height of 80, well inside the box, so a small wander
    // before the test cannot turn the hit into a miss.
    fly(1, 210, 84);
    update();
    ASSERT_EQ(deflections(), 1);
    const float hitAt = arena.scratchA;
    for (int n = 1; n <= 100; ++n) {
        const float before = arena.scratchA;
        update();
        ASSERT_GT(arena.scratchA, before) << "update " << n << " after the hit";
    }
    // The way back is 0.3 for each update, 30 over the hundred, and so slower than the advance of
    // 0.5 at level 1.
    EXPECT_NEAR(arena.scratchA - hitAt, 30, 0.01);
    const float before = arena.scratchA;
    update();
    EXPECT_FLOAT_EQ(arena.scratchA, before - 0.5f);
}

TEST_F(MissileDemand, AHitDuringThePushBackStartsItAgain) {
    start(3);
    missileOneAtTopRow(150);
    missileTwoAway();
    arena.scratchC = 0.3f;
    fly(2, 160, 34);
    update();
    // The counter is set afresh and not added to: 0.3 left over does not make the push-back
    // longer.
    EXPECT_FLOAT_EQ(arena.scratchC, 0.99f);
}

TEST_F(MissileDemand, EachMissilePastXTenRunsTheGameOverSequenceAndTheRoundEndsOnce) {
    struct Case {
        float missile1X, missile2X;
        int sequences;
    };
    // Positions are tested after the step. From 10.6 a missile moves to 10.1, which is still not
    // past 10, and from 9 it moves to 8.5.
    const Case cases[] = {{9, 500, 1}, {500, 9, 1}, {9, 9, 2}, {10.6f, 10.6f, 0}};
    for (const Case& c : cases) {
        start(3, 1, "1 Enter\n2 Enter\n");
        arena.scratchA = c.missile1X;
        arena.scratchB = c.missile2X;
        const RoundStatus status = update();
        EXPECT_EQ(tonesOf(40), 120 * c.sequences) << c.missile1X << ", " << c.missile2X;
        if (c.sequences == 0) {
            EXPECT_EQ(status, RoundStatus::Playing);
            EXPECT_EQ(row(2), "           Deflect: 0");
            continue;
        }
        EXPECT_EQ(status, RoundStatus::Over);
        EXPECT_EQ(arena.gameOver, 1);
        EXPECT_EQ(row(15), "              GAME-OVER");
        EXPECT_EQ(row(2), "") << "no score line on the losing update";
        // Two Enters are scripted. The second must still be waiting here, even when both missiles
        // ran the sequence.
        EXPECT_EQ(machine->pollKey(), chr(13)) << "one round end takes one Enter";
    }
}

TEST_F(MissileDemand, OnlyAStrictlyHigherScoreBeatsTheBest) {
    struct Case {
        float best, deflections;
        const char* message;
        float storedBest;
    };
    const Case cases[] = {
        {0, 3, "  You beat the old score of 0 !", 3}, {3, 3, "", 3}, {12, 3, "", 12}};
    for (const Case& c : cases) {
        start(3, 1, "1 Enter\n");
        shared.highScores[3] = c.best;
        arena.roundScores[3] = c.deflections;
        // The missile is already past x 10, so this one update ends the round with the score set
        // above.
        arena.scratchA = 9;
        ASSERT_EQ(update(), RoundStatus::Over);
        EXPECT_EQ(row(10), c.message) << c.best;
        EXPECT_EQ(shared.highScores[3], c.storedBest) << c.best;
    }
}

}  // namespace
}  // namespace sk::test
