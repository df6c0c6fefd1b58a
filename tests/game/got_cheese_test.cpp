/*
 * Checks how pieces of cheese fly left, are caught or missed, and are placed again at random, one
 * update at a time. A piece's x lives in scratchA to C and its height in own.cheeseY at indices 1
 * to 3. scratchD counts misses and runs 3 ahead of the number shown, because the first update
 * counts each piece as missed once; tests that skip this opening therefore set scratchD to 3 or
 * more themselves. The round ends when scratchD reaches 23, shown as 20.
 */
#include "games/got_cheese.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "arena/arena.h"
#include "platform/numbers.h"
#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

// Counters row: "Caught:" from column 8, "Missed" from column 22.
std::string countersRow(const std::string& caught, const std::string& missed) {
    std::string row = "       Caught:" + caught;
    // Padding to 21 characters keeps "Missed" at its column whatever the length of the count; the
    // caller's count includes its sign or a leading space.
    row.resize(21, ' ');
    return row + "Missed " + missed + " / 20";
}

struct GotCheese : RoundFixture {
    GotCheeseValues own;

    RoundStatus update() { return gotCheeseFrame(*round, own); }
    float score() const { return arena.roundScores[8]; }
    // Puts all three pieces at the same x, where they are neither missed nor caught.
    void pieces(float x1, float x2, float x3) {
        arena.scratchA = x1;
        arena.scratchB = x2;
        arena.scratchC = x3;
    }
    void heights(float y1, float y2, float y3) { own.cheeseY = {0, y1, y2, y3}; }
    int tonesOf(int frequency) const {
        int count = 0;
        for (const auto& tone : log.tones) count += tone.frequency == frequency;
        return count;
    }
};

TEST_F(GotCheese, FirstUpdateMissesEveryPieceOnceAndBothCountersShowZero) {
    start(8);
    ASSERT_EQ(update(), RoundStatus::Playing);
    EXPECT_EQ(arena.scratchD, 3);
    // These first misses must not cost points, unlike later ones, which take 1 each.
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(tonesOf(100), 3);
    EXPECT_EQ(row(2), countersRow(" 0", "0"));
    const std::pair<float, float> xRanges[] = {{314, 323}, {350, 399}, {320, 519}};
    const float xs[] = {arena.scratchA, arena.scratchB, arena.scratchC};
    for (int n = 0; n < 3; ++n) {
        EXPECT_GE(xs[n], xRanges[n].first) << n + 1;
        EXPECT_LE(xs[n], xRanges[n].second) << n + 1;
        EXPECT_GE(own.cheeseY[n + 1], 25) << n + 1;
        EXPECT_LE(own.cheeseY[n + 1], 134) << n + 1;
    }
}

TEST_F(GotCheese, PlacementRangesDependOnThePieceAndOnWhyItIsPlaced) {
    struct Case {
        int piece;
        bool caught;
        float low, high;
    };
    const Case cases[] = {{1, false, 314, 323}, {1, true, 314, 323},  {2, false, 350, 399},
                          {2, true, 334, 373},  {3, false, 320, 519}, {3, true, 314, 413}};
    for (const Case& c : cases) {
        start(8);
        float low = 1000, high = -1000;
        // Both exact ends must turn up for the comparison below. In the widest range, 320 to 519,
        // an end has a chance of 1 in 200 per trial, so 2000 trials leave about 1 in 20,000 of
        // missing it.
        for (int trial = 0; trial < 2000; ++trial) {
            arena.scratchD = 3;  // the round never ends here
            arena.playerX = 28;
            arena.playerY = 80;
            pieces(500, 500, 500);
            heights(80, 80, 80);
            float& x = c.piece == 1   ? arena.scratchA
                       : c.piece == 2 ? arena.scratchB
                                      : arena.scratchC;
            x = c.caught ? 29 : 0;  // caught at x 28, or missed at -1
            update();
            low = std::min(low, x);
            high = std::max(high, x);
            ASSERT_GE(own.cheeseY[static_cast<std::size_t>(c.piece)], 25);
            ASSERT_LE(own.cheeseY[static_cast<std::size_t>(c.piece)], 134);
        }
        EXPECT_EQ(low, c.low) << c.piece << (c.caught ? " caught" : " missed");
        EXPECT_EQ(high, c.high) << c.piece << (c.caught ? " caught" : " missed");
    }
}

TEST_F(GotCheese, APlacedPieceDrawsItsXBeforeItsY) {
    start(8);
    // The two declarations are evaluated left to right, so first is the earlier draw.
    const float first = machine->random(), second = machine->random();
    start(8);  // the same machine again, with the same random sequence
    arena.scratchD = 3;
    // Only piece 1 crosses the edge, so the first two draws of the update belong to it.
    pieces(0, 500, 500);
    update();
    EXPECT_EQ(arena.scratchA, 314 + floorOf(first * 10));
    EXPECT_EQ(own.cheeseY[1], 25 + floorOf(second * 110));
}

TEST_F(GotCheese, PiecesFlyByTheLevelAndACatchScoresTwiceTheLevel) {
    const std::pair<std::int16_t, float> levels[] = {{1, 2}, {2, 4}, {3, 6}};
    for (const auto& [level, points] : levels) {
        start(8, level);
        arena.scratchD = 3;
        arena.roundScores[8] = 0;
        arena.playerX = 28;
        arena.playerY = 80;
        // Adding the level puts the piece at x 30 after its flight at any level, inside the
        // figure's box.
        pieces(200, 250, 30 + level);
        heights(50, 60, 80);
        update();
        EXPECT_EQ(arena.scratchA, 200 - level);
        EXPECT_EQ(arena.scratchB, 250 - level);
        EXPECT_GE(arena.scratchC, 314);  // caught at x 30 and placed again at the right
        EXPECT_EQ(score(), points);
        EXPECT_EQ(arena.scratchD, 3);
        EXPECT_EQ(tonesOf(100), 1);
    }
}

TEST_F(GotCheese, OnlyAPieceStrictlyInsideTheFigureIsCaught) {
    struct Case {
        float dx, dy;  // from the figure's reference point, after the update's flight
        bool caught;
    };
    // The box is -5 < dx < 6 and -7 < dy < 9, reaching further to the right and below. Cases on a
    // bound miss; the corners one unit inside are caught.
    const Case cases[] = {{-5, 0, false}, {6, 0, false}, {0, -7, false}, {0, 9, false},
                          {-4, -6, true}, {5, 8, true},  {-4, 8, true},  {5, -6, true}};
    for (const Case& c : cases) {
        start(8);
        arena.scratchD = 3;
        arena.roundScores[8] = 0;
        arena.playerX = 28;
        arena.playerY = 80;
        // The 1 makes up for the level 1 flight: dx -5 starts at 24 and is tested at 23.
        pieces(28 + c.dx + 1, 500, 500);
        heights(80 + c.dy, 80, 80);
        update();
        EXPECT_EQ(score(), c.caught ? 2 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(arena.scratchA >= 314, c.caught) << c.dx << "," << c.dy;
    }
}

TEST_F(GotCheese, APieceIsMissedOnlyOnceItsXIsBelowZero) {
    start(8);
    arena.scratchD = 3;
    arena.roundScores[8] = 0;
    arena.playerY = 150;  // far from the piece's height
    // Goes from 1 to 0, which still counts as in play, and then to -1, which is a miss.
    pieces(1, 500, 500);
    heights(20, 80, 80);
    update();
    EXPECT_EQ(arena.scratchA, 0);
    EXPECT_EQ(arena.scratchD, 3);
    update();
    EXPECT_GE(arena.scratchA, 314);
    EXPECT_EQ(arena.scratchD, 4);
    EXPECT_EQ(score(), -1);
    EXPECT_EQ(row(2), countersRow("-1", "1"));
}

TEST_F(GotCheese, MissesBeforeTheFirstCatchMakeTheScoreNegative) {
    start(8);
    update();
    pieces(0, 0, 500);
    update();
    EXPECT_EQ(score(), -2);
    EXPECT_EQ(arena.scratchD, 5);
    EXPECT_EQ(row(2), countersRow("-2", "2"));
}

TEST_F(GotCheese, TheTwentiethMissEndsTheRoundAndSeveralAtOnceCountPastIt) {
    struct Case {
        float missedBefore;
        float piecesAtEdge;
        bool over;
        const char* shown;
    };
    // The number shown is missedBefore plus piecesAtEdge minus 3. 21 and 1 give 19 and play goes
    // on; 21 and 3 give 21, since the remaining piece is counted even after the twentieth miss.
    const Case cases[] = {
        {21, 1, false, "19"}, {22, 1, true, "20"}, {21, 3, true, "21"}, {20, 3, true, "20"}};
    for (const Case& c : cases) {
        start(8, 1, "1 Enter\n");
        arena.scratchD = c.missedBefore;
        arena.roundScores[8] = 4;
        arena.playerY = 150;
        pieces(0, c.piecesAtEdge > 1 ? 0 : 500, c.piecesAtEdge > 2 ? 0 : 500);
        heights(50, 60, 70);
        EXPECT_EQ(update(), c.over ? RoundStatus::Over : RoundStatus::Playing) << c.shown;
        EXPECT_EQ(arena.gameOver, c.over ? 1 : 0) << c.shown;
        // A miss in this update takes a point from the 4 set above, so three give " 1"; the space
        // stands where a minus sign would be.
        const std::string caught = " " + std::to_string(4 - static_cast<int>(c.piecesAtEdge));
        EXPECT_EQ(row(2), countersRow(caught, c.shown));
        EXPECT_EQ(row(15).find("GAME-OVER") != std::string::npos, c.over) << c.shown;
    }
}

TEST_F(GotCheese, RoundEndAnnouncesAStrictlyBetterCatchScoreAtColumnThree) {
    struct Case {
        float best, score;
        const char* message;
        float stored;
    };
    // An equal score brings no message. With negative scores -2 beats -3, and the minus takes the
    // place of the space before the number.
    const Case cases[] = {{4, 7, "  You beat the old score of 4 !", 7},
                          {7, 7, "", 7},
                          {-3, -2, "  You beat the old score of-3 !", -2}};
    for (const Case& c : cases) {
        start(8, 1, "1 Enter\n");
        shared.highScores[8] = c.best;
        arena.scratchD = 22;
        arena.roundScores[8] = c.score + 1;  // one more miss ends the round
        arena.playerY = 150;
        pieces(0, 500, 500);
        EXPECT_EQ(update(), RoundStatus::Over);
        EXPECT_EQ(row(10), c.message) << c.score;
        EXPECT_EQ(shared.highScores[8], c.stored) << c.score;
    }
}

TEST_F(GotCheese, ShootingIsSwitchedOffAndTheFireKeyDoesNothing) {
    start(8, 1, "1 Space\n2 Space\n3 Space\n");
    shared.speedFactor = 1;
    const FrameRoutine routine = [this](Round& r) { return gotCheeseFrame(r, own); };
    for (int pass = 0; pass < 20; ++pass) ASSERT_FALSE(runPass(*round, routine));
    EXPECT_EQ(arena.shot1State, "N");
    EXPECT_EQ(arena.shot2State, "N");
    // Both shots are held in flight off screen, so the Space presses find none to launch; the
    // unchanged ammunition below shows that nothing was spent.
    EXPECT_EQ(arena.shot1X, -10);
    EXPECT_EQ(arena.shot2X, -10);
    EXPECT_EQ(tonesOf(40), 0);
    EXPECT_EQ(arena.ammo, 2);
}

}  // namespace
}  // namespace sk::test
