/*
 * Runs the frame routine of minigame 4, where shots that reach a bar at the right score by their
 * height, and checks the points, the average and the end after five shots. arena.scratchD counts
 * the scored shots and arena.roundScores[4] adds up their points; the best score is compared with
 * the rounded average, not with the total. A test places shots on the bar, calls update() and
 * reads the score lines, the tones and the stored best.
 */
#include "games/reraver.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine_time.h"
#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

struct Reraver : RoundFixture {
    // These values outlive start(), which belongs to the base fixture, so they are not fresh for
    // the later cases of a test.
    ReraverValues own;

    RoundStatus update() { return reraverFrame(*round, own); }
    // A shot that has just passed the bar's left edge, fired at height y.
    void onBar(int shot, float y) { fly(shot, 277, y); }
    // Earlier shots as they would have left the round's values.
    void alreadyScored(float shots, float total) {
        arena.scratchD = shots;
        arena.roundScores[4] = total;
    }
    // The score line from column 8 of row 2, up to the bar's label.
    std::string scoreLine() const { return test::withoutTrailingSpaces(row(2).substr(7, 29)); }
    static MachineTime units(const ToneSegment& tone) {
        return (tone.end - tone.start) / kSoundUnit;
    }
};

TEST_F(Reraver, EveryUpdateFixesTheBounceSpeedAndAllowsOneShotPerBounce) {
    // The ammunition is capped at 1 and not filled up: 3 becomes 1, but 0 stays 0 until a refill.
    const std::pair<float, float> ammoCases[] = {{2, 1}, {3, 1}, {1, 1}, {0, 0}};
    for (const auto& [before, after] : ammoCases) {
        start(4);
        arena.bounceSpeed = 1;
        arena.ammo = before;
        update();
        EXPECT_EQ(arena.ammo, after) << before;
        EXPECT_EQ(arena.ammoRefill, 1);
        EXPECT_EQ(arena.bounceSpeed, 3);
    }
}

TEST_F(Reraver, BeforeTheFirstScoreOnlyTheBarItsLabelsAndTheShotsLeftShow) {
    start(4);
    ASSERT_EQ(update(), RoundStatus::Playing);
    // The three points are two opposite corners of the bar and a point inside it. The pixels just
    // outside, at x 274 and 286, must stay black.
    for (const auto& [x, y] : {std::pair{275, 5}, {285, 160}, {280, 84}})
        EXPECT_EQ(screen().pixel(x, y), 6) << x << ", " << y;
    EXPECT_EQ(screen().pixel(274, 84), 0);
    EXPECT_EQ(screen().pixel(286, 84), 0);
    EXPECT_EQ(row(22), "           Shots Left: 5");
    EXPECT_EQ(row(11), std::string(36, ' ') + "100");
    EXPECT_EQ(row(2), std::string(36, ' ') + "-30") << "no score line yet";
    EXPECT_EQ(row(19), std::string(36, ' ') + "-30");
    EXPECT_TRUE(log.tones.empty());
}

TEST_F(Reraver, AShotScoresByTheHeightItWasFiredAt) {
    struct Case {
        float y, points;
        const char* scoreLine;
    };
    // Heights 82 and 83 give 100, and each pixel away from them costs 2 points. Height 57 is 25
    // above 82, so it gives 100 - 50 = 50; height 150 is 67 below 83, so it gives 100 - 134 = -34.
    // Points below zero are kept.
    const Case cases[] = {
        {20, -24, "Sc:-24  Avrg:-24"},   {32, 0, "Sc: 0  Avrg: 0"},
        {57, 50, "Sc: 50  Avrg: 50"},    {82, 100, "Sc: 100  Avrg: 100"},
        {83, 100, "Sc: 100  Avrg: 100"}, {108, 50, "Sc: 50  Avrg: 50"},
        {133, 0, "Sc: 0  Avrg: 0"},      {150, -34, "Sc:-34  Avrg:-34"},
    };
    for (const Case& c : cases) {
        start(4);
        onBar(1, c.y);
        ASSERT_EQ(update(), RoundStatus::Playing);
        EXPECT_EQ(own.lastShotPoints, c.points) << c.y;
        EXPECT_EQ(arena.roundScores[4], c.points) << c.y;
        EXPECT_EQ(arena.scratchD, 1) << c.y;
        EXPECT_EQ(arena.shot1State, "F");
        EXPECT_EQ(arena.shot1X, 0);
        EXPECT_EQ(arena.shot1Y, 0);
        EXPECT_EQ(scoreLine(), c.scoreLine) << c.y;
        EXPECT_EQ(row(22), "           Shots Left: 4");
        ASSERT_EQ(log.tones.size(), 1u) << c.y;
        EXPECT_EQ(log.tones[0].frequency, 70);
        EXPECT_EQ(units(log.tones[0]), 22);
    }
}

TEST_F(Reraver, AShotCountsOnlyOnceItIsPastTheBarsLeftEdge) {
    // The edge itself does not count, and a shot there keeps flying.
    const std::pair<float, bool> cases[] = {{275, false}, {275.25f, true}};
    for (const auto& [x, counts] : cases) {
        start(4);
        fly(2, x, 82);
        update();
        EXPECT_EQ(arena.scratchD, counts ? 1 : 0) << x;
        EXPECT_EQ(arena.shot2State, counts ? "F" : "N") << x;
    }
}

TEST_F(Reraver, TheWorkedExampleAveragesThirtyEightAndBeatsAnEmptyBest) {
    start(4, 1, "1 Enter\n");
    const float heights[] = {20, 150, 82, 83, 57};
    RoundStatus status = RoundStatus::Playing;
    for (const float y : heights) {
        // The status is checked before each shot, so a round that ended before the fifth one fails
        // here.
        ASSERT_EQ(status, RoundStatus::Playing) << y;
        onBar(1, y);
        status = update();
    }
    EXPECT_EQ(status, RoundStatus::Over);
    EXPECT_EQ(arena.gameOver, 1);
    // The points are -24, -34, 100, 100 and 50, in all 192. Divided by 5 that is 38.4, shown and
    // stored as 38.
    EXPECT_EQ(arena.roundScores[4], 192);
    EXPECT_EQ(scoreLine(), "Sc: 50  Avrg: 38");
    EXPECT_EQ(row(22), "           Shots Left: 0");
    EXPECT_EQ(row(10), "  You beat the old score of 0 !");
    EXPECT_EQ(shared.highScores[4], 38);
}

TEST_F(Reraver, BothShotsOnTheBarInOneUpdateBothCountAndShotTwoIsShown) {
    start(4);
    onBar(1, 57);
    onBar(2, 20);
    ASSERT_EQ(update(), RoundStatus::Playing);
    EXPECT_EQ(arena.scratchD, 2);
    EXPECT_EQ(arena.roundScores[4], 26);
    // The line shows the points of the shot handled last, -24, but the average of both: 26 / 2 =
    // 13.
    EXPECT_EQ(scoreLine(), "Sc:-24  Avrg: 13");
    ASSERT_EQ(log.tones.size(), 2u);
    EXPECT_EQ(log.tones[0].frequency, 70);
    // The tone tells the shots apart: 70 for shot 1 and 80, three times as long, for shot 2.
    EXPECT_EQ(log.tones[1].frequency, 80);
    EXPECT_EQ(units(log.tones[1]), 66);
}

TEST_F(Reraver, TwoShotsReachingTheBarAsTheFifthBothCountBeforeTheRoundEnds) {
    start(4, 1, "1 Enter\n");
    alreadyScored(4, 400);
    onBar(1, 57);
    onBar(2, 20);
    ASSERT_EQ(update(), RoundStatus::Over);
    EXPECT_EQ(arena.scratchD, 6);
    // The round ends only after both shots are counted, so six have been scored and 5 - 6 = -1 are
    // left.
    EXPECT_EQ(row(22), "           Shots Left:-1");
    EXPECT_EQ(shared.highScores[4], 71);  // 426 / 6
}

TEST_F(Reraver, OnlyARoundedAverageStrictlyAboveTheBestBeatsIt) {
    struct Case {
        float best, earlierTotal, lastY;
        const char* message;
        float storedBest;
    };
    const Case cases[] = {
        {0, -96, 20, "", 0},  // -24 on average
        {-30, -96, 20, "  You beat the old score of-30 !", -24},
        {100, 400, 82, "", 100},  // equal
        {99, 400, 82, "  You beat the old score of 99 !", 100},
        {38, 142, 57, "", 38},  // 38.4 is rounded to 38 before the comparison
    };
    for (const Case& c : cases) {
        start(4, 1, "1 Enter\n");
        shared.highScores[4] = c.best;
        // With four shots already counted, the next one is the fifth and ends the round in a
        // single update.
        alreadyScored(4, c.earlierTotal);
        onBar(1, c.lastY);
        ASSERT_EQ(update(), RoundStatus::Over);
        EXPECT_EQ(row(10), c.message) << c.best;
        EXPECT_EQ(shared.highScores[4], c.storedBest) << c.best;
    }
}

}  // namespace
}  // namespace sk::test
