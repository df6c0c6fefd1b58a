/*
 * Plays minigame 7 one update at a time and checks the baby's height, lift, score, tones and
 * screen. The x and the lift lie in the arena's scratch slots and the height in a value that
 * outlives a restart, so a case calls start first and places the baby after it. The expected
 * numbers share one rule of motion: an update adds 0.7 minus the lift to the height, y growing
 * downwards, then takes 0.006 off the lift. Hits raise the lift before that step, and a height
 * past the floor or the ceiling ends the round.
 */
#include "games/bounce_for_me_baby.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

struct BounceForMeBaby : RoundFixture {
    // The base fixture's start does not know this member, so the height of one round is still here
    // when the next begins.
    BounceForMeBabyValues own;

    // The baby already placed at (x, y) with `lift`.
    void baby(float x, float y, float lift) {
        // Setting x is what keeps the chosen place: with a fresh round's x, the next update puts
        // the baby at its level's starting point, whatever babyY holds.
        arena.scratchA = x;
        own.babyY = y;
        arena.scratchD = lift;
    }
    RoundStatus update() { return bounceForMeBabyFrame(*round, own); }
    float score() const { return arena.roundScores[7]; }
    // Runs updates until the round is over, at most `limit`; returns how many ran.
    int runToTheEnd(int limit) {
        for (int n = 1; n <= limit; ++n) {
            if (update() == RoundStatus::Over) return n;
        }
        // One more than the limit means the round did not end, which a caller can tell from an end
        // on the last update.
        return limit + 1;
    }
};

TEST_F(BounceForMeBaby, FirstUpdatePlacesTheBabyByLevelAndItStartsToSink) {
    // The x is 130 + 30 * level, so level 2 gives 190. That is 30 to the right of where the
    // zig-zags start, 160 at that level.
    const std::pair<std::int16_t, float> places[] = {{1, 160}, {2, 190}, {3, 220}};
    for (const auto& [level, x] : places) {
        start(7, level);
        own.babyY = 90;  // what an earlier round left
        ASSERT_EQ(update(), RoundStatus::Playing);
        EXPECT_EQ(arena.scratchA, x);
        // The start height 30 plus one step of 0.7, the lift being 0. The next step is 0.706, as
        // the lift is then -0.006.
        EXPECT_FLOAT_EQ(own.babyY, 30.7f);
        update();
        EXPECT_GT(own.babyY - 30.7f, 0.7f);  // the pull has grown
        EXPECT_EQ(arena.scratchA, x);
        EXPECT_EQ(row(22), "             Safe: 0");
        const int left = 30 * level + 100;
        EXPECT_EQ(screen().pixel(left, 159), 15);  // the zig-zags start there
        EXPECT_EQ(screen().pixel(left + 9, 150), 15);
        EXPECT_EQ(screen().pixel(left + 9, 15), 15);
        EXPECT_EQ(screen().pixel(static_cast<int>(x) + 12, 31), 15);  // the baby's outline
    }
}

TEST_F(BounceForMeBaby, WithoutHitsTheBabyFallsOntoTheFloorAndBursts) {
    start(7, 1, "1 Enter\n");
    float previous = 30;
    float drop = 0;
    for (int n = 0; n < 40; ++n) {
        ASSERT_EQ(update(), RoundStatus::Playing);
        EXPECT_GE(own.babyY - previous, drop);  // sinking ever faster, until about 1 a update
        drop = own.babyY - previous;
        previous = own.babyY;
    }
    // At 0.006 an update the lift needs 50 updates to go from 0 to -0.3, and 80 have run after
    // this loop. The baby is then near y = 102, well above the floor, so one more full step can be
    // measured.
    for (int n = 0; n < 40; ++n) update();
    // The pull stops growing once the lift is down to -0.3: about a pixel per update.
    EXPECT_NEAR(arena.scratchD, -0.3f, 0.0061f);
    const float before = own.babyY;
    update();
    EXPECT_NEAR(own.babyY - before, 1.0f, 0.0061f);
    EXPECT_LT(runToTheEnd(200), 200);
    EXPECT_GT(own.babyY, 148);
    EXPECT_EQ(arena.gameOver, 1);
    // One tone for each hertz from 240 down to 41 makes 200.
    ASSERT_EQ(log.tones.size(), 200u);
    EXPECT_EQ(log.tones.front().frequency, 240);
    EXPECT_EQ(log.tones.back().frequency, 41);
    EXPECT_TRUE(oneAfterAnother(log.tones));
    EXPECT_EQ(row(15).substr(14), "GAME-OVER");
    EXPECT_EQ(screen().characterColourAt(15, 15), 4);
}

TEST_F(BounceForMeBaby, AHitCancelsTheFallBeforeItLiftsAndTheLiftIsCappedInTheSameUpdate) {
    struct Case {
        float liftBefore, liftUsed;
    };
    // A negative lift counts as 0 before the hit adds 1.2, so -0.2 gives 1.2 and not 1.0. From 1.0
    // the sum 2.2 is cut to 1.4, and the height becomes 80 - 1.4 + 0.7 = 79.3.
    const Case cases[] = {{-0.2f, 1.2f}, {-0.3f, 1.2f}, {0, 1.2f}, {0.1f, 1.3f}, {1.0f, 1.4f}};
    for (const Case& c : cases) {
        start(7);
        baby(160, 80, c.liftBefore);
        fly(1, 160, 80);
        update();
        EXPECT_FLOAT_EQ(own.babyY, 80 - c.liftUsed + 0.7f) << c.liftBefore;
        EXPECT_FLOAT_EQ(arena.scratchD, c.liftUsed - 0.006f) << c.liftBefore;
        EXPECT_EQ(arena.shot1State, "F");
        EXPECT_EQ(arena.shot1X, 0);
        EXPECT_EQ(arena.shot1Y, 0);
        ASSERT_EQ(log.tones.size(), 1u);
        EXPECT_EQ(log.tones[0].frequency, 250);
    }
}

TEST_F(BounceForMeBaby, TwoHitsInOneUpdateScoreTwiceButLiftNoMoreThanTheCap) {
    // A hit is worth 2 + 0.1 * level points: two hits at level 3 make 2 * 2.3 = 4.6.
    const std::pair<std::int16_t, float> scores[] = {{1, 4.2f}, {2, 4.4f}, {3, 4.6f}};
    for (const auto& [level, points] : scores) {
        start(7, level);
        baby(190, 80, 0);
        fly(1, 185, 78);
        fly(2, 195, 82);
        update();
        EXPECT_FLOAT_EQ(score(), points) << level;
        EXPECT_FLOAT_EQ(own.babyY, 80 - 1.4f + 0.7f) << level;
        EXPECT_EQ(arena.shot1State, "F");
        EXPECT_EQ(arena.shot2State, "F");
    }
}

TEST_F(BounceForMeBaby, AShotHitsOnlyStrictlyWithinElevenAcrossAndSevenUpAndDown) {
    struct Case {
        float dx, dy;
        bool hit;
    };
    // The misses lie on one edge with the other offset 0, so that edge alone decides. Distance is
    // taken before the baby moves: after a step of 0.7 the shot 7 below would be 6.3 away and hit.
    const Case cases[] = {{11, 0, false}, {-11, 0, false}, {0, 7, false},  {0, -7, false},
                          {10, 6, true},  {-10, -6, true}, {10, -6, true}, {-10, 6, true}};
    for (const Case& c : cases) {
        start(7);
        baby(160, 80, 0);
        fly(1, 160 + c.dx, 80 + c.dy);
        update();
        EXPECT_EQ(arena.shot1State, c.hit ? "F" : "N") << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(score(), c.hit ? 2.1f : 0) << c.dx << "," << c.dy;
    }
}

TEST_F(BounceForMeBaby, TheBabyBurstsOnlyBeyondTheFloorOrTheCeiling) {
    struct Case {
        float y, lift;
        bool bursts;
    };
    // The limits are 148 and 18, tested after the step: 147.2 + 0.7 = 147.9 stays in play and
    // 147.5 + 0.7 = 148.2 bursts, while 18.8 - 1.4 + 0.7 = 18.1 stays and 18.5 gives 17.8.
    const Case cases[] = {
        {147.2f, 0, false}, {147.5f, 0, true}, {18.8f, 1.4f, false}, {18.5f, 1.4f, true}};
    for (const Case& c : cases) {
        start(7, 1, "1 Enter\n");
        baby(160, c.y, c.lift);
        EXPECT_EQ(update(), c.bursts ? RoundStatus::Over : RoundStatus::Playing) << c.y;
        EXPECT_EQ(arena.gameOver, c.bursts ? 1 : 0) << c.y;
        // The update that ends the round prints no "Safe:" line.
        EXPECT_EQ(row(22), c.bursts ? "" : "             Safe: 0") << c.y;
    }
}

TEST_F(BounceForMeBaby, TheSafeLineShowsTheScoreRoundedAsASixteenBitInteger) {
    // Halves go to the even neighbour, so 2.5 shows 2 and 3.5 shows 4. A score above the 16-bit
    // range shows its upper end.
    const std::pair<float, const char*> cases[] = {
        {2.5f, "Safe: 2"}, {3.5f, "Safe: 4"}, {6.3f, "Safe: 6"}, {40000, "Safe: 32767"}};
    for (const auto& [value, shown] : cases) {
        start(7);
        baby(160, 80, 0);
        arena.roundScores[7] = value;
        update();
        EXPECT_EQ(row(22).substr(13), shown);
    }
}

// The round's verdict, which the run's summary keeps, is the score the best was compared with
// and whether it beat it, as the message says.
TEST_F(BounceForMeBaby, RoundEndAnnouncesABeatenBestAndStoresItRounded) {
    struct Case {
        float best, score;
        const char* message;
        float stored;
        float compared;
    };
    // The comparison uses the unrounded score, cut to 32767, and rounding comes after it: 12.5
    // beats 3 and is stored as 12. An equal score does not beat the best.
    const Case cases[] = {
        {10, 10.4f, "  You let the baby fall! Old Scr: 10", 10, 10.4f},
        {10, 10, "", 10, 10},
        {10, 9.6f, "", 10, 9.6f},
        {3, 12.5f, "  You let the baby fall! Old Scr: 3", 12, 12.5f},
        {3, 13.5f, "  You let the baby fall! Old Scr: 3", 14, 13.5f},
        {100, 40000, "  You let the baby fall! Old Scr: 100", 32767, 32767},
        // Beyond the 16-bit range a score counts as 32,767 and never lowers a bigger best.
        {40000, 40001, "", 40000, 32767},
        {32767, 40000, "", 32767, 32767},
        {32766, 32767.4f, "  You let the baby fall! Old Scr: 32766", 32767, 32767},
        // A best with a fraction (only an edited file has one) is not lowered by the rounding.
        {10.2f, 10.4f, "  You let the baby fall! Old Scr: 10.2", 10.2f, 10.4f},
    };
    for (const Case& c : cases) {
        start(7, 1, "1 Enter\n");
        shared.highScores[7] = c.best;
        arena.roundScores[7] = c.score;
        // Already below the floor limit of 148, so a single update ends the round.
        baby(160, 149, 0);
        EXPECT_EQ(update(), RoundStatus::Over);
        EXPECT_EQ(row(10), c.message) << c.score;
        EXPECT_EQ(shared.highScores[7], c.stored) << c.score;
        EXPECT_EQ(row(15).substr(14), "GAME-OVER");
        ASSERT_TRUE(arena.verdict) << c.score;
        EXPECT_EQ(arena.verdict->score, c.compared) << c.score;
        EXPECT_EQ(arena.verdict->beatBest, *c.message != '\0') << c.score;
    }
}

TEST_F(BounceForMeBaby, WithSoundOffTheBurstDrawsItsDotsSilentlyAndQuickly) {
    start(7, 1, "1 Enter\n");
    shared.soundOff = 1;
    baby(160, 149, 0);
    const MachineTime before = machine->now();
    EXPECT_EQ(update(), RoundStatus::Over);
    // The sound is what paces the burst, so without tones it must take less than a quarter of the
    // time they would last.
    EXPECT_TRUE(log.tones.empty());
    // 200 tones of 2 sound units each would hold the burst for a whole second.
    EXPECT_LT(machine->now() - before, 200 * 2 * kSoundUnit / 4);
    int red = 0;
    for (int y = 135; y <= 165; ++y)
        for (int x = 135; x <= 185; ++x) red += screen().pixel(x, y) == 4;
    EXPECT_GT(red, 20);
}

}  // namespace
}  // namespace sk::test
