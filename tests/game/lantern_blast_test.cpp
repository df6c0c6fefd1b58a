/*
 * Checks the lantern-shooting round: a countdown in scratchD, three lanterns with x in scratchA to
 * C and y in own, and hits by shots placed with fly. The first update after start sets the
 * countdown and places the lanterns; underWay skips that by giving a running countdown and fixed
 * positions. An update shows the counters before it tests the shots, and ends the round when the
 * countdown reaches 1. Shots do not move within it, so a test gives the exact position to be
 * judged.
 */
#include "games/lantern_blast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/machine_time.h"
#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

struct LanternBlast : RoundFixture {
    LanternBlastValues own;

    RoundStatus update() { return lanternBlastFrame(*round, own); }
    float score() const { return arena.roundScores[5]; }
    int tonesOf(int frequency) const {
        int count = 0;
        for (const auto& tone : log.tones) count += tone.frequency == frequency;
        return count;
    }
    // The countdown as shown from column 25 of row 2.
    std::string countdown() const { return row(2).substr(24); }
    // A round under way: lantern 1 at (x, y), lanterns 2 and 3 low on the right, out of the way.
    void underWay(float x, float y) {
        // A nonzero countdown marks the round as begun, so the update keeps the positions set here
        // instead of placing new lanterns.
        arena.scratchD = 500;
        arena.scratchA = x;
        own.lantern1Y = y;
        arena.scratchB = 250;
        own.lantern2Y = 130;
        arena.scratchC = 280;
        own.lantern3Y = 130;
    }
};

TEST_F(LanternBlast, TheCountdownRunsFromOneBelowItsStartToOneAtEachLevel) {
    struct Case {
        std::int16_t level;
        const char* first;
        int updates;
    };
    // The countdown falls by 1 per update and ends at 1, so the first number shown is also the
    // number of updates: 901 down to 1 takes 901.
    const Case cases[] = {{1, " 1200", 1200}, {2, " 901", 901}, {3, " 602", 602}};
    for (const Case& c : cases) {
        start(5, c.level, "1 Enter\n");
        ASSERT_EQ(update(), RoundStatus::Playing);
        EXPECT_EQ(countdown(), c.first);
        int updates = 1;
        // Stops one update early so that the last one can be checked by itself, after a score is
        // put in for it to show.
        while (updates < c.updates - 1) {
            ASSERT_EQ(update(), RoundStatus::Playing) << c.level << ", update " << updates + 1;
            ++updates;
        }
        EXPECT_EQ(tonesOf(40), 0);
        arena.roundScores[5] = 7;
        EXPECT_EQ(update(), RoundStatus::Over) << c.level;
        EXPECT_EQ(countdown(), " 1");
        EXPECT_EQ(row(2).substr(0, 20), "         Lanterns: 7") << "shown in the last update too";
        EXPECT_EQ(tonesOf(40), 120);
        EXPECT_EQ(row(15), "              GAME-OVER");
    }
}

TEST_F(LanternBlast, TheFirstUpdatePlacesThreeLanternsThatAreNeverDrawnAgain) {
    start(5);
    update();
    const float xs[] = {arena.scratchA, arena.scratchB, arena.scratchC};
    const float ys[] = {own.lantern1Y, own.lantern2Y, own.lantern3Y};
    for (int n = 0; n < 3; ++n) {
        EXPECT_GE(xs[n], 70);
        EXPECT_LE(xs[n], 299);
        EXPECT_GE(ys[n], 20);
        EXPECT_LE(ys[n], 139);
        EXPECT_EQ(xs[n], std::floor(xs[n]));
        EXPECT_EQ(ys[n], std::floor(ys[n]));
        const int x = static_cast<int>(xs[n]), y = static_cast<int>(ys[n]);
        EXPECT_EQ(screen().pixel(x, y), 4);
        EXPECT_EQ(screen().pixel(x + 6, y), 4);
        // Blacks out the lantern. If the next update drew it again, the pixel at its centre would
        // no longer be 0.
        machine->line(xs[n] - 6, ys[n] - 6, xs[n] + 6, ys[n] + 6, 0, LineKind::FilledBox);
    }
    update();
    for (int n = 0; n < 3; ++n) {
        const float x[] = {arena.scratchA, arena.scratchB, arena.scratchC};
        const float y[] = {own.lantern1Y, own.lantern2Y, own.lantern3Y};
        EXPECT_EQ(x[n], xs[n]);
        EXPECT_EQ(y[n], ys[n]);
        EXPECT_EQ(screen().pixel(static_cast<int>(xs[n]), static_cast<int>(ys[n])), 0);
    }
}

TEST_F(LanternBlast, EveryBoundOfTheHitBoxIsStrict) {
    struct Case {
        float x, y;
        bool hit;
    };
    // Lantern 1 at (100, 50): the box is 93 < x < 107 and 43 < y < 57.
    const Case cases[] = {{93, 50, false},    {93.5f, 50, true}, {106.5f, 50, true},
                          {107, 50, false},   {100, 43, false},  {100, 43.5f, true},
                          {100, 56.5f, true}, {100, 57, false}};
    for (const Case& c : cases) {
        start(5);
        underWay(100, 50);
        fly(1, c.x, c.y);
        update();
        EXPECT_EQ(score(), c.hit ? 1 : 0) << c.x << ", " << c.y;
    }
}

TEST_F(LanternBlast, AHitBurstsTheLanternPlacesANewOneAndLeavesTheShotFlying) {
    start(5, 2);
    underWay(100, 50);
    fly(1, 101, 52);
    update();
    EXPECT_EQ(score(), 2);
    EXPECT_EQ(row(2).substr(0, 20), "         Lanterns: 0") << "shown before the hit";
    EXPECT_EQ(tonesOf(40), 40);
    EXPECT_EQ(log.tones.front().end - log.tones.front().start, 2 * kSoundUnit);
    EXPECT_TRUE(oneAfterAnother(log.tones));
    // The spark stays within 6 of the burst lantern at (100, 50), not of its replacement.
    EXPECT_GE(own.sparkX, 94);
    EXPECT_LE(own.sparkX, 106);
    EXPECT_GE(own.sparkY, 44);
    EXPECT_LE(own.sparkY, 56);
    EXPECT_EQ(arena.shot1State, "N");
    EXPECT_EQ(arena.shot1X, 101);
    EXPECT_EQ(arena.shot1Y, 52);
    EXPECT_GE(arena.scratchA, 70);
    EXPECT_GE(own.lantern1Y, 20);
    EXPECT_EQ(screen().pixel(static_cast<int>(arena.scratchA), static_cast<int>(own.lantern1Y)), 4);
}

TEST_F(LanternBlast, OneShotBurstsTwoOverlappingLanterns) {
    start(5, 3);
    underWay(100, 50);
    // The shot at (101, 50) is 1 left of and 1 above this lantern and 1 right of the other, so it
    // lies in both boxes. It stays in flight after the first hit, and two hits at 3 points give 6.
    arena.scratchB = 102;
    own.lantern2Y = 51;
    fly(1, 101, 50);
    update();
    EXPECT_EQ(score(), 6);
    EXPECT_EQ(tonesOf(40), 80);
}

TEST_F(LanternBlast, ALanternReplacedOverShotTwoIsHitByTheNextTestInTheSameUpdate) {
    // The random sequence repeats from a fresh machine, so a first run shows where lantern 1
    // goes after shot 1 bursts it.
    start(5);
    underWay(100, 50);
    fly(1, 100, 50);
    update();
    const float newX = arena.scratchA, newY = own.lantern1Y;
    // Shot 2 will be aimed at the new position. These checks make sure that it lies outside the
    // boxes of lanterns 2 and 3, whose hits would spoil the count.
    ASSERT_TRUE(std::abs(newX - 250) >= 20 || std::abs(newY - 130) >= 7);
    ASSERT_TRUE(std::abs(newX - 280) >= 20 || std::abs(newY - 130) >= 7);

    start(5);
    own = {};
    underWay(100, 50);
    fly(1, 100, 50);
    // Waits where lantern 1 is about to appear. Shot 1 is tested first, so the new lantern is in
    // place when shot 2 is tested, and both hits score 1 at level 1.
    fly(2, newX, newY);
    update();
    EXPECT_EQ(score(), 2);
    EXPECT_EQ(tonesOf(40), 80);
    EXPECT_FALSE(arena.scratchA == newX && own.lantern1Y == newY);
}

TEST_F(LanternBlast, TheRoundEndShowsABeatenBestAtColumnFive) {
    struct Case {
        float best, lanterns;
        const char* message;
        float storedBest;
    };
    const Case cases[] = {{0, 3, "    You beat the old score of 0 !", 3}, {3, 3, "", 3}};
    for (const Case& c : cases) {
        start(5, 1, "1 Enter\n");
        underWay(100, 50);
        // Must follow underWay, which sets 500. From 2 the countdown reaches 1 in this update and
        // ends the round.
        arena.scratchD = 2;
        shared.highScores[5] = c.best;
        arena.roundScores[5] = c.lanterns;
        ASSERT_EQ(update(), RoundStatus::Over);
        EXPECT_EQ(row(10), c.message) << c.best;
        EXPECT_EQ(shared.highScores[5], c.storedBest) << c.best;
    }
}

}  // namespace
}  // namespace sk::test
