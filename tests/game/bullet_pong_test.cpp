/*
 * Checks the minigame in which shots serve a ball that bounces between three walls, by calling its
 * frame routine directly. The ball's X, height and direction are kept in three scratch fields of
 * the arena, so a test can put it one step before the spot of interest and look at a single
 * update. That update steps the ball, tests it against shots, walls and the losing edges, and
 * prints the score. Loops call start anew for each case, which also empties the tone log that the
 * counts rely on.
 */
#include "games/bullet_pong.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

// The court of each level: where the walls begin and where the open part ends.
struct Court {
    std::int16_t level;
    float wallStart, openLimit;
};
// The walls start at 100 + 30 * level. The open limit is 7 less, the radius of the ball's ring, so
// it is the centre position at which the ring just touches the start of the walls.
constexpr Court kCourts[] = {{1, 130, 123}, {2, 160, 153}, {3, 190, 183}};

struct BulletPong : RoundFixture {
    // Puts the ball at (x, y) moving in `direction` (0 at rest, 1 up-right, 2 down-right,
    // 3 down-left, 4 up-left).
    void ball(float x, float y, float direction) {
        // The height must not be 0, because the update replaces a height of 0 with a random one.
        arena.scratchA = x;
        arena.scratchB = y;
        arena.scratchC = direction;
    }
    RoundStatus update() { return bulletPongFrame(*round); }
    float score() const { return arena.roundScores[6]; }
    int tonesOf(int frequency) const {
        int count = 0;
        // The comparison adds 1 or 0. Hits, the top and bottom walls and the burst share frequency
        // 40, so a count of 40 is only meaningful when the case rules the others out.
        for (const auto& tone : log.tones) count += tone.frequency == frequency;
        return count;
    }
};

TEST_F(BulletPong, FirstUpdatePlacesTheBallAtRestAtTheLeftEndOfTheWalls) {
    for (const Court& court : kCourts) {
        start(6, court.level);
        // Thirty updates rather than one show that direction 0 really keeps the ball still until
        // it is hit.
        for (int n = 0; n < 30; ++n) ASSERT_EQ(update(), RoundStatus::Playing);
        EXPECT_EQ(arena.scratchA, court.wallStart);
        EXPECT_GE(arena.scratchB, 30);
        EXPECT_LE(arena.scratchB, 139);
        EXPECT_EQ(arena.scratchC, 0);
        EXPECT_TRUE(log.tones.empty());
        EXPECT_EQ(row(2), "      Score: 0");
        const int left = static_cast<int>(court.wallStart);
        EXPECT_EQ(screen().pixel(left, 10), 2) << court.level;
        EXPECT_EQ(screen().pixel(left - 1, 10), 0) << court.level;
        EXPECT_EQ(screen().pixel(left, 155), 2) << court.level;
        EXPECT_EQ(screen().pixel(305, 100), 2);
        const int x = static_cast<int>(arena.scratchA), y = static_cast<int>(arena.scratchB);
        EXPECT_EQ(screen().pixel(x + 7, y), 14);  // the yellow ring
        EXPECT_EQ(screen().pixel(x, y), 0);       // inside it, nothing
    }
}

TEST_F(BulletPong, AHitOnTheRestingBallServesItDownAndRight) {
    start(6);
    ball(200, 80, 0);
    fly(1, 203, 78);
    EXPECT_EQ(update(), RoundStatus::Playing);
    EXPECT_EQ(arena.scratchC, 2);
    EXPECT_EQ(score(), 1);
    EXPECT_EQ(arena.shot1State, "F");
    EXPECT_EQ(arena.shot1X, 0);
    EXPECT_EQ(arena.shot1Y, 0);
    ASSERT_EQ(log.tones.size(), 1u);
    EXPECT_EQ(log.tones[0].frequency, 40);
    EXPECT_EQ(row(2), "      Score: 1");
    // The ball is at (201, 81) only after this second update: the hit was tested after the first
    // update's step, so the new direction takes effect one update later.
    update();
    EXPECT_EQ(arena.scratchA, 201);
    EXPECT_EQ(arena.scratchB, 81);
}

TEST_F(BulletPong, AHitSendsTheBallRightAndReversesARightwardBallVertically) {
    // A leftward ball keeps its vertical way and turns right, 3 to 2 and 4 to 1. A rightward ball
    // stays rightward and swaps up and down, 1 to 2 and 2 to 1.
    const std::pair<float, float> turns[] = {{1, 2}, {2, 1}, {3, 2}, {4, 1}};
    for (const auto& [before, after] : turns) {
        start(6);
        ball(200, 80, before);
        fly(2, 200, 80);
        update();
        EXPECT_EQ(arena.scratchC, after) << before;
        EXPECT_EQ(arena.shot2State, "F");
    }
}

TEST_F(BulletPong, OnlyAShotInFlightStrictlyWithinEightPixelsOnBothAxesHits) {
    struct Case {
        float dx, dy;
        bool hit;
    };
    // The ball is at rest, so its step does not alter these distances. Both axes have to be below
    // 8: 7 and 7 hits, 8 and 0 does not.
    const Case cases[] = {{8, 0, false},  {-8, 0, false}, {0, 8, false},
                          {0, -8, false}, {8, 8, false},  {7, 7, true},
                          {-7, -7, true}, {7, -7, true},  {0, 0, true}};
    for (const Case& c : cases) {
        start(6);
        ball(200, 80, 0);
        fly(1, 200 + c.dx, 80 + c.dy);
        update();
        EXPECT_EQ(score(), c.hit ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(arena.shot1State, c.hit ? "F" : "N") << c.dx << "," << c.dy;
    }
    // A new round leaves shot 1 free, and here only its position is set, without fly, so the state
    // alone must rule it out.
    start(6);
    ball(200, 80, 0);
    arena.shot1X = 200;  // a free shot, however near, is never tested
    arena.shot1Y = 80;
    update();
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(arena.scratchC, 0);
}

TEST_F(BulletPong, TwoShotsOnOneUpdateTurnTheBallTwiceShotOneFirst) {
    start(6);
    ball(200, 80, 3);
    fly(1, 198, 82);
    fly(2, 199, 80);
    update();
    EXPECT_EQ(arena.scratchC, 1);  // 3 becomes 2 for shot 1, then 2 becomes 1 for shot 2
    EXPECT_EQ(score(), 2);
    EXPECT_EQ(tonesOf(40), 2);
    EXPECT_EQ(arena.shot1State, "F");
    EXPECT_EQ(arena.shot2State, "F");
}

TEST_F(BulletPong, WallsTurnTheBallAndTheRightWallScoresTheLevel) {
    struct Case {
        const char* wall;
        std::int16_t level;
        float x, y, direction;  // before the update's step
        float turned;
        int lowTones, highTones;
        float points;
    };
    // Positions are one step early: from (200, 19) rising right the ball gets to (201, 18), inside
    // the top zone, and turns from 1 to 2. In a corner both walls act in one update, and either
    // order gives the same result: 1 to 2 to 3, or 1 to 4 to 3. At level 3 a ball from 182 reaches
    // 183, exactly the open limit, and is not turned.
    const Case cases[] = {
        {"top, rising right", 1, 200, 19, 1, 2, 1, 0, 0},
        {"top, rising left", 1, 200, 19, 4, 3, 1, 0, 0},
        {"bottom, falling right", 1, 200, 145, 2, 1, 1, 0, 0},
        {"bottom, falling left", 1, 200, 145, 3, 4, 1, 0, 0},
        {"right, rising", 1, 300, 80, 1, 4, 0, 1, 1},
        {"right, falling", 2, 300, 80, 2, 3, 0, 1, 2},
        {"right at level 3", 3, 300, 80, 2, 3, 0, 1, 3},
        {"top right corner", 1, 300, 19, 1, 3, 1, 1, 1},
        {"bottom right corner", 3, 300, 145, 2, 4, 1, 1, 3},
        {"top zone left of the walls at level 3", 3, 182, 19, 1, 1, 0, 0, 0},
        {"under the top wall, above its zone", 1, 200, 7, 1, 1, 0, 0, 0},
        {"under the bottom wall, below its zone", 1, 200, 159, 2, 2, 0, 0, 0},
        {"beside the right wall, above its zone", 1, 300, 6, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        start(6, c.level);
        ball(c.x, c.y, c.direction);
        EXPECT_EQ(update(), RoundStatus::Playing) << c.wall;
        EXPECT_EQ(arena.scratchC, c.turned) << c.wall;
        EXPECT_EQ(tonesOf(40), c.lowTones) << c.wall;
        EXPECT_EQ(tonesOf(180), c.highTones) << c.wall;
        EXPECT_EQ(score(), c.points) << c.wall;
    }
}

TEST_F(BulletPong, ABallFallingThroughTheTopZoneKeepsItsWayAndSoundsEveryUpdate) {
    start(6);
    // The top wall turns only rising balls, so this one passes through, but the tone depends on
    // the zone alone. Twelve updates take the height from 9 to 20.
    ball(200, 8, 2);
    for (int n = 0; n < 12; ++n) update();
    // The centre is inside the zone for y 9 to 18: ten updates.
    EXPECT_EQ(arena.scratchC, 2);
    EXPECT_EQ(arena.scratchB, 20);
    EXPECT_EQ(tonesOf(40), 10);
}

TEST_F(BulletPong, ABallCentreOnTheOpenLimitIsNeitherUnderTheWallsNorInTheOpenPart) {
    struct Case {
        const char* where;
        float x, y, direction;
        float turned;
        bool lost;
    };
    const float limit = 123;  // level 1
    // Walls act only to the right of the limit and the open part's losses only to the left of it.
    // Starting at limit - 1 and moving right, the ball lands on 123, where neither applies;
    // starting at limit - 2 it lands on 122 and is lost over the top.
    const Case cases[] = {
        {"over the top, on the limit", limit - 1, 4, 1, 1, false},
        {"over the top, just left of it", limit - 2, 4, 1, 1, true},
        {"under the bottom, on the limit", limit - 1, 158, 2, 2, false},
        {"under the bottom, just left of it", limit - 2, 158, 2, 2, true},
        {"top zone, on the limit", limit - 1, 13, 1, 1, false},
        {"top zone, just right of it", limit, 13, 1, 2, false},
        {"bottom zone, on the limit", limit + 1, 150, 3, 3, false},
        {"bottom zone, just right of it", limit + 2, 150, 3, 4, false},
    };
    for (const Case& c : cases) {
        start(6, 1, "1 Enter\n");
        ball(c.x, c.y, c.direction);
        const RoundStatus status = update();
        EXPECT_EQ(status, c.lost ? RoundStatus::Over : RoundStatus::Playing) << c.where;
        EXPECT_EQ(arena.gameOver, c.lost ? 1 : 0) << c.where;
        EXPECT_EQ(arena.scratchC, c.turned) << c.where;
    }
}

TEST_F(BulletPong, ABallRisingOutUnderTheTopWallIsGivenANewHeight) {
    start(6);
    // Two steps lead to (126, 0), right of the open limit, so leaving at the top does not lose the
    // ball.
    ball(124, 2, 1);
    update();
    update();
    EXPECT_EQ(arena.scratchB, 0);
    EXPECT_EQ(arena.gameOver, 0);
    // The height of 0 is replaced by one from 30 to 139 before the step, and the step up takes 1
    // off, hence 29 to 138. X is kept and only moves on to 127.
    update();
    EXPECT_EQ(arena.scratchA, 127);
    EXPECT_EQ(arena.scratchC, 1);
    EXPECT_GE(arena.scratchB, 29);
    EXPECT_LE(arena.scratchB, 138);
}

TEST_F(BulletPong, ABallSlippingBelowTheBottomWallsLeftEndIsLost) {
    // On the limit at y 159 it is in neither part; one step on, it is below the wall's zone,
    // where nothing could ever turn it back.
    start(6, 1, "1 Enter\n");
    // The path is (122, 158), (123, 159), (124, 160), (125, 161). Under the wall a height of 160
    // is still in play, so the loss comes with the fourth update.
    ball(121, 157, 2);
    RoundStatus status = RoundStatus::Playing;
    int updates = 0;
    // The bound of 400 keeps the test from hanging if the ball is never lost.
    while (status == RoundStatus::Playing && updates < 400) {
        status = update();
        ++updates;
    }
    EXPECT_EQ(status, RoundStatus::Over);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(arena.scratchB, 161);
    EXPECT_EQ(row(15).substr(14), "GAME-OVER");
}

TEST_F(BulletPong, EachLossThatHoldsRunsTheBurstAndTheRoundEndsOnce) {
    struct Case {
        const char* loss;
        float x, y, direction;
        int bursts;
    };
    // One burst sounds 120 tones. From (10, 5) moving up-left the ball reaches (9, 4), which is
    // past the player's side and over the top at once, so two bursts give 240.
    const Case cases[] = {
        {"over the top", 60, 5, 1, 1},
        {"under the bottom", 60, 158, 2, 1},
        {"at the player's side", 10, 80, 3, 1},
        {"at the player's side and over the top", 10, 5, 4, 2},
        {"at the player's side and under the bottom", 10, 158, 3, 2},
    };
    for (const Case& c : cases) {
        start(6, 1, "1 Enter\n");
        ball(c.x, c.y, c.direction);
        EXPECT_EQ(update(), RoundStatus::Over) << c.loss;
        EXPECT_EQ(tonesOf(40), 120 * c.bursts) << c.loss;
        EXPECT_EQ(row(15).substr(14), "GAME-OVER") << c.loss;
        EXPECT_EQ(row(2), "      Score: 0") << c.loss;
    }
}

TEST_F(BulletPong, RoundEndAnnouncesAStrictlyBetterScoreAtColumnFive) {
    struct Case {
        float best, score;
        const char* message;
        float stored;
    };
    // An equal score is not announced, and a lower one leaves the best as it was.
    const Case cases[] = {
        {7, 12, "    You beat the old score of 7 !", 12}, {12, 12, "", 12}, {13, 12, "", 13}};
    for (const Case& c : cases) {
        start(6, 1, "1 Enter\n");
        shared.highScores[6] = c.best;
        arena.roundScores[6] = c.score;
        // One step to the left takes the ball past the player's side, so the round ends in this
        // update without a hit or a wall adding points.
        ball(9, 80, 3);
        EXPECT_EQ(update(), RoundStatus::Over);
        EXPECT_EQ(row(10), c.message);
        EXPECT_EQ(shared.highScores[6], c.stored);
        EXPECT_EQ(row(2), "      Score: 12");
    }
}

TEST_F(BulletPong, WithSoundOffHitsAndWallsAreSilent) {
    start(6, 2, "1 Enter\n");
    shared.soundOff = 1;
    // The step to (301, 18) brings a hit and the right wall in the same update: 1 point for the
    // hit and 2 for the wall at level 2.
    ball(300, 19, 1);
    fly(1, 300, 19);
    update();
    EXPECT_EQ(score(), 1 + 2);
    // From here the ball leaves over the top, so the burst is covered by the silence check as
    // well.
    ball(12, 4, 4);
    EXPECT_EQ(update(), RoundStatus::Over);
    EXPECT_TRUE(log.tones.empty());
}

}  // namespace
}  // namespace sk::test
