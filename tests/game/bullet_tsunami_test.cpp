/*
 * Runs single updates of the bullet-dodging round and compares bullet positions, survival time,
 * tones, pixels and the stored best with worked values. The fixture joins state that is split
 * between x values in the arena and heights in own, so a test can reach a bullet by index. An
 * update moves the bullets before it tests them for a hit, so tests that want a hit place a bullet
 * one flight step to the right of the point to be judged.
 */
#include "games/bullet_tsunami.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "arena/arena.h"
#include "arena/controls.h"
#include "games/minigames.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

// A round of the second minigame; the bullets' x values live in scratchA to D, the time in the
// second round score.
struct BulletTsunami : RoundFixture {
    // start has no access to these heights, so they carry over from one start to the next within a
    // test until an update or the test itself replaces them.
    BulletTsunamiValues own;

    RoundStatus frame() { return bulletTsunamiFrame(*round, own); }
    std::array<float*, 4> xs() {
        return {&arena.scratchA, &arena.scratchB, &arena.scratchC, &arena.scratchD};
    }
    std::array<float*, 4> ys() {
        return {&own.bullet1Y, &own.bullet2Y, &own.bullet3Y, &own.bullet4Y};
    }
    // All bullets mid-field at heights far from the figure at (28, 100), so none respawns or hits.
    void bulletsInFlight() {
        arena.playerX = 28;
        arena.playerY = 100;
        // The bullets stand at x 150, 180, 210 and 240. Even at 6 per update the first is still at
        // 138 after two updates, so a test can run two updates without a respawn.
        for (int k = 0; k < 4; ++k) {
            *xs()[k] = 150 + 30 * static_cast<float>(k);
            *ys()[k] = 30;
        }
    }
    float survivalTime() const { return arena.roundScores[2]; }
};

TEST_F(BulletTsunami, FirstUpdateBringsAllFourBulletsInWithinTheirSpreads) {
    const float spreads[] = {20, 60, 100, 120};
    start(2, 1);
    own = {77, 77, 77, 77};  // left by an earlier round
    // Both generators get the same seed, so the test can predict the draws. A draw added to the
    // update ahead of these, or taken in another order, would shift the numbers and fail the
    // comparison.
    machine->seedRandom(5);
    Random expected;
    expected.seed(5);
    EXPECT_EQ(frame(), RoundStatus::Playing);
    ASSERT_EQ(log.tones.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // x takes the first random number, y the second
        const float x = 314 + floorOf(expected.next() * spreads[k]);
        const float y = 25 + floorOf(expected.next() * 110);
        EXPECT_EQ(*xs()[k], x) << k;
        EXPECT_EQ(*ys()[k], y) << k;
        EXPECT_EQ(log.tones[static_cast<std::size_t>(k)].frequency, 40);
    }
    EXPECT_EQ(row(2).substr(9), "Survival Time: 0");
}

TEST_F(BulletTsunami, RespawnsStayWithinTheirRanges) {
    // The ends are inclusive: a spread of 20 gives 314 plus 0 to 19, so 333 is the largest x of
    // the first bullet.
    const std::pair<float, float> xRanges[] = {{314, 333}, {314, 373}, {314, 413}, {314, 433}};
    start(2, 3);
    shared.soundOff = 1;
    for (int round = 0; round < 300; ++round) {
        for (float* x : xs()) *x = 0;
        frame();
        for (int k = 0; k < 4; ++k) {
            const float x = *xs()[k], y = *ys()[k];
            EXPECT_GE(x, xRanges[k].first);
            EXPECT_LE(x, xRanges[k].second);
            EXPECT_EQ(x, floorOf(x));
            EXPECT_GE(y, 25);
            EXPECT_LE(y, 134);
            EXPECT_EQ(y, floorOf(y));
        }
    }
}

TEST_F(BulletTsunami, LevelSetsTheBulletSpeedAndTheTimeGained) {
    struct Case {
        std::int16_t level;
        float speed, gain;
    };
    for (const Case& c : {Case{1, 4, 0.12f}, Case{2, 5, 0.14f}, Case{3, 6, 0.16f}}) {
        start(2, c.level);
        bulletsInFlight();
        const float before = arena.scratchB;
        frame();
        EXPECT_EQ(arena.scratchB, before - c.speed) << c.level;
        EXPECT_FLOAT_EQ(survivalTime(), c.gain) << c.level;
        // A second update shows that the gain is added to the time rather than set; the sums are
        // compared with a tolerance because 0.12 has no exact float value.
        frame();
        EXPECT_FLOAT_EQ(survivalTime(), 2 * c.gain) << c.level;
        EXPECT_TRUE(log.tones.empty());
    }
}

TEST_F(BulletTsunami, BulletAtExactlyZeroIsDrawnThereAndRespawnsAtTheNextUpdate) {
    start(2, 1);
    bulletsInFlight();
    // One step of 4 at level 1 takes the bullet to exactly 0.
    arena.scratchA = 4;
    own.bullet1Y = 60;
    frame();
    EXPECT_EQ(arena.scratchA, 0);
    EXPECT_TRUE(log.tones.empty());
    EXPECT_EQ(screen().pixel(0, 60), 14) << "the yellow head at the left edge";
    frame();
    EXPECT_GE(arena.scratchA, 314);
    EXPECT_EQ(log.tones.size(), 1u);
    EXPECT_EQ(screen().pixel(0, 60), 0) << "wiped before the respawn";
}

// The box is 24 < x < 32 and 94 < y < 108. A case on a bound must miss, and one half a unit inside
// must hit.
TEST_F(BulletTsunami, TheFigureIsTouchedOnlyStrictlyInsideItsBox) {
    struct Case {
        float x, y;
        bool touches;
    };
    // The figure stands at (28, 100); positions are where the bullet is after moving.
    const Case cases[] = {{28, 100, true},    {24, 100, false},   {32, 100, false},
                          {24.5f, 100, true}, {31.5f, 100, true}, {28, 94, false},
                          {28, 108, false},   {28, 94.5f, true},  {28, 107.5f, true},
                          {32, 108, false}};
    for (const Case& c : cases) {
        // A hit waits for a key at the round's end, so Enter is queued before the update.
        start(2, 1, "1 Enter\n");
        shared.soundOff = 1;
        bulletsInFlight();
        // The level 1 step of 4 is added back: x 24.5 starts at 28.5 and is at 24.5 when it is
        // tested.
        arena.scratchC = c.x + 4;
        own.bullet3Y = c.y;
        const RoundStatus status = frame();
        EXPECT_EQ(status, c.touches ? RoundStatus::Over : RoundStatus::Playing)
            << c.x << "," << c.y;
        EXPECT_EQ(arena.gameOver, c.touches ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(BulletTsunami, EveryTouchingBulletSetsOffItsOwnExplosion) {
    for (const int touching : {1, 2}) {
        start(2, 1, "1 Enter\n");
        bulletsInFlight();
        // With two bullets inside the box, the second must still be handled after the first has
        // ended the round, which gives 240 tones instead of 120.
        for (int k = 0; k < touching; ++k) {
            *xs()[k] = 28 + 4;
            *ys()[k] = 100;
        }
        EXPECT_EQ(frame(), RoundStatus::Over);
        // 120 clicks per explosion, nothing else sounds in this update
        EXPECT_EQ(log.tones.size(), 120u * static_cast<std::size_t>(touching));
        EXPECT_EQ(row(15).substr(14), "GAME-OVER");
    }
}

TEST_F(BulletTsunami, ShotsAreHeldInFlightOffScreen) {
    start(2, 1, "1 Space\n");
    shared.speedFactor = 2;
    arena.passCounter = 0;
    const FrameRoutine routine = [this](Round& r) { return bulletTsunamiFrame(r, own); };
    // A shot fired in a pass before the first update is launched and costs its ammunition.
    ASSERT_FALSE(runPass(*round, routine));
    ASSERT_EQ(arena.shot1State, "N");
    EXPECT_EQ(arena.ammo, 1);
    // This pass runs the first update, which puts both shots in state N at x -10, the unfired one
    // included.
    ASSERT_FALSE(runPass(*round, routine));
    for (const auto& [state, x] :
         {std::pair{arena.shot1State, arena.shot1X}, std::pair{arena.shot2State, arena.shot2X}}) {
        EXPECT_EQ(state, "N");
        EXPECT_EQ(x, -10);
    }
    // From then on space does nothing and costs nothing.
    arena.fireRequest = 1;
    actOnRequests(*round);
    EXPECT_EQ(arena.ammo, 1);
}

TEST_F(BulletTsunami, SurvivalTimeIsShownRoundedHalfToEvenAndHeldAtTheSixteenBitLimit) {
    const std::pair<float, const char*> cases[] = {
        {6.84f, "7"}, {2.5f, "2"}, {3.5f, "4"}, {0.4f, "0"}, {32767.4f, "32767"}, {40000, "32767"}};
    // The text shows the time before the gain of 0.12: 2.5 gives 2, while 2.62 would give 3.
    // Halves go to the even neighbour, and values above 32767 are held there.
    for (const auto& [time, shown] : cases) {
        start(2, 1);
        bulletsInFlight();
        arena.roundScores[2] = time;
        frame();
        EXPECT_EQ(row(2).substr(9), std::string("Survival Time: ") + shown) << time;
    }
}

TEST_F(BulletTsunami, RoundEndComparesTheExactTimeButKeepsItWhole) {
    struct Case {
        float timeBefore;  // the time grows by 0.12 in the final update
        bool message;
        float newBest;
    };
    // 9.5 grows to 9.62, which rounds to the best of 10 but does not beat it, so no message
    // appears. 10.18 grows to 10.30 and beats 10, yet is stored as 10; 10.58 becomes 10.70 and is
    // stored as 11.
    const Case cases[] = {{10.18f, true, 10}, {10.58f, true, 11}, {9.5f, false, 10}};
    for (const Case& c : cases) {
        start(2, 1, "1 Enter\n");
        shared.soundOff = 1;
        shared.highScores[2] = 10;
        bulletsInFlight();
        arena.roundScores[2] = c.timeBefore;
        arena.scratchA = 32;
        own.bullet1Y = 100;
        EXPECT_EQ(frame(), RoundStatus::Over);
        EXPECT_EQ(row(10), c.message ? "  You beat the old score of 10 !" : "") << c.timeBefore;
        EXPECT_EQ(shared.highScores[2], c.newBest) << c.timeBefore;
    }
}

TEST_F(BulletTsunami, TheMenusSecondEntryRunsOnTheRunsOwnHeights) {
    start(2, 1);
    MinigameValues values;
    // The routine writes to the heights inside values, which must therefore outlive it.
    const FrameRoutine routine = frameRoutineFor(2, values);
    routine(*round);
    EXPECT_GE(values.bulletTsunami.bullet4Y, 25);
    EXPECT_GE(arena.scratchD, 314);
}

}  // namespace
}  // namespace sk::test
