/*
 * Checks a round in which the figure falls towards spikes while a shot has to get past a wall and
 * cut a rope. The stages won, in roundScores[1], drive the fall speed, the gap in the wall and the
 * number of shots. scratchA holds the gap's lower edge and scratchB its upper edge, with y growing
 * downwards. An update handles a cut rope before the landing, so the cut saves a figure that has
 * already come down to the spikes. Most checks set these values after start and run single
 * updates; the last one uses whole passes.
 */
#include "games/matress_hopping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "arena/arena.h"
#include "platform/numbers.h"
#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

// A round of the first minigame; L is its first round score, the gap lives in scratchA and B.
struct MatressHopping : RoundFixture {
    void startStage(float stagesWon, const std::string& keys = "") {
        start(1, 1, keys);
        arena.roundScores[1] = stagesWon;
    }
    float stagesWon() const { return arena.roundScores[1]; }
    RoundStatus frame() { return matressHoppingFrame(*round); }
    // The gap of a round in its twelfth stage or later.
    void narrowestGap() {
        // The gap closes by 4 at each edge for eleven stages: 119 - 44 is 75 and 17 + 44 is 61.
        arena.scratchA = 75;
        arena.scratchB = 61;
    }
};

TEST_F(MatressHopping, FirstUpdateOpensTheWidestGapAndFallsSlowest) {
    startStage(0);
    EXPECT_EQ(frame(), RoundStatus::Playing);
    EXPECT_EQ(arena.bounceSpeed, 0.1f);
    // The edges belong to the wall: rows 18 to 118 are open, and 17 and 119 are painted.
    EXPECT_EQ(arena.scratchA, 119);
    EXPECT_EQ(arena.scratchB, 17);
    EXPECT_EQ(row(22).substr(13), "Level: 0");
    EXPECT_EQ(screen().pixel(245, 17), 7) << "the wall's upper part ends at the gap";
    EXPECT_EQ(screen().pixel(245, 18), 0);
    EXPECT_EQ(screen().pixel(245, 118), 0);
    EXPECT_EQ(screen().pixel(245, 119), 7);
    EXPECT_EQ(screen().pixel(280, 100), 8) << "the building";
    EXPECT_EQ(screen().pixel(81, 143), 6) << "the rope's end";
    EXPECT_EQ(screen().pixel(46, 125), 3) << "the standing mattress";
    EXPECT_EQ(screen().pixel(6, 159), 15) << "the spikes";
    EXPECT_TRUE(log.tones.empty());
}

TEST_F(MatressHopping, FallSpeedGrowsByStagesAndHoldsBetweenTheTableRows) {
    // Index: stages won; 10 to 14 keep 0.9 since there is no step at 1.0.
    const float speeds[] = {0.1f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.9f,
                            0.9f, 0.9f, 0.9f, 0.9f, 1.1f, 1.1f, 1.1f, 1.1f, 1.1f, 1.2f};
    startStage(0);
    for (int stages = 0; stages <= 20; ++stages) {
        // Stays in one round, because a count without its own row keeps the speed of the counts
        // before it: 15 sets 1.1, and 16 to 19 leave it.
        arena.roundScores[1] = static_cast<float>(stages);
        frame();
        EXPECT_EQ(arena.bounceSpeed, speeds[stages]) << stages;
    }
    // 45 sets its speed even though the counts from 21 to 44 were skipped; 46 and 200 then keep
    // 1.7.
    const std::pair<float, float> lateStages[] = {{45, 1.7f}, {46, 1.7f}, {200, 1.7f}};
    for (const auto& [stages, speed] : lateStages) {
        arena.roundScores[1] = stages;
        frame();
        EXPECT_EQ(arena.bounceSpeed, speed) << stages;
    }
}

TEST_F(MatressHopping, WallStopsShotsStrictlyInsideItsThreeParts) {
    struct Case {
        float x, y;
        bool stopped;
    };
    // With the gap from 61 to 75, a shot is stopped for 239 < x < 249 and either 16 < y < 61 or 75
    // < y < 140. The cases at 119.5, 120 and 130 check that the wall's two lower parts leave no
    // opening between them.
    const Case cases[] = {
        {245, 61, false},    {245, 60.5f, true},  {245, 75, false},    {245, 75.5f, true},
        {245, 16, false},    {245, 16.5f, true},  {245, 140, false},   {245, 139.5f, true},
        {245, 119.5f, true}, {245, 120, true},    {245, 130, true},    {239, 100, false},
        {249, 100, false},   {239.5f, 100, true}, {248.5f, 100, true}, {230, 100, false},
    };
    for (const Case& c : cases) {
        startStage(11);
        narrowestGap();
        fly(1, c.x, c.y);
        frame();
        EXPECT_EQ(arena.shot1State, c.stopped ? "F" : "N") << c.x << "," << c.y;
        EXPECT_EQ(arena.shot1X, c.stopped ? 0 : c.x) << c.x << "," << c.y;
        EXPECT_EQ(log.tones.size(), c.stopped ? 1u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(arena.ammo, 2) << "a stopped shot is not given back";
        if (c.stopped) {
            EXPECT_EQ(log.tones[0].frequency, 40);
            // The shot's position is rounded to a pixel with halves going to even, so 60.5 is
            // looked up in row 60.
            EXPECT_EQ(screen().pixel(roundHalfEven(c.x), roundHalfEven(c.y)), 0) << "erased";
        }
    }
}

TEST_F(MatressHopping, BothShotsCanHitTheWallInOneUpdate) {
    startStage(11);
    narrowestGap();
    fly(1, 245, 100);
    fly(2, 242, 20);
    frame();
    EXPECT_EQ(arena.shot1State, "F");
    EXPECT_EQ(arena.shot2State, "F");
    EXPECT_EQ(log.tones.size(), 2u);
    EXPECT_EQ(stagesWon(), 11);
}

TEST_F(MatressHopping, OnlyAShotPastTheRopeWinsAndOnlyOneStagePerUpdate) {
    struct Case {
        float shot1X, shot2X, stagesWon;
    };
    // The rope is cut at x above 290, by either shot; two shots beyond it in one update still win
    // one stage. A 0 means the shot is not fired.
    const Case cases[] = {{291, 0, 1}, {0, 291, 1}, {291, 295, 1}, {290, 290, 0}, {290.5f, 0, 1}};
    for (const Case& c : cases) {
        startStage(0);
        shared.soundOff = 1;
        if (c.shot1X != 0) fly(1, c.shot1X, 30);
        if (c.shot2X != 0) fly(2, c.shot2X, 40);
        frame();
        EXPECT_EQ(stagesWon(), c.stagesWon) << c.shot1X << " " << c.shot2X;
    }
}

TEST_F(MatressHopping, WinningAStageStartsTheNextOneAndClearsTheScreen) {
    startStage(0);
    frame();
    // These leftovers from play, a low figure, no ammunition and a pending fire request, must be
    // replaced when the next stage starts.
    arena.playerY = 120;
    arena.ammo = 0;
    arena.fireRequest = -1000;
    fly(1, 291, 30);
    fly(2, 200, 50);  // still in flight: removed with the win
    EXPECT_EQ(frame(), RoundStatus::Playing);
    EXPECT_EQ(stagesWon(), 1);
    EXPECT_GE(arena.playerY, 25);
    EXPECT_LE(arena.playerY, 59);
    EXPECT_EQ(arena.playerY, floorOf(arena.playerY));
    EXPECT_EQ(arena.bounceDir, "D");
    for (const auto& [state, x, y] : {std::tuple{arena.shot1State, arena.shot1X, arena.shot1Y},
                                      std::tuple{arena.shot2State, arena.shot2X, arena.shot2Y}}) {
        EXPECT_EQ(state, "F");
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    EXPECT_EQ(arena.ammo, 2);
    EXPECT_EQ(arena.fireRequest, 0);
    EXPECT_EQ(arena.scratchA, 115);
    EXPECT_EQ(arena.scratchB, 21);
    EXPECT_EQ(screen().pixel(280, 100), 0) << "the screen is cleared";
    EXPECT_EQ(screen().pixel(30, 152), 0) << "and the lying mattress with it";
    EXPECT_EQ(row(22).substr(13), "Level: 1");
}

TEST_F(MatressHopping, WinningAStageSoundsTheCutTheFallAndTheJingle) {
    // Both 1 and 10 silence the win, but the stage must count all the same.
    for (const float soundOff : {0.0f, 1.0f, 10.0f}) {
        startStage(0);
        shared.soundOff = soundOff;
        fly(1, 291, 30);
        frame();
        EXPECT_EQ(stagesWon(), 1);
        if (soundOff != 0) {
            EXPECT_TRUE(log.tones.empty()) << soundOff;
            continue;
        }
        // Three tones for the cut, 150 steps of the fall, one thud, three notes of the jingle.
        ASSERT_EQ(log.tones.size(), 3u + 150u + 1u + 3u);
        EXPECT_EQ(log.tones[0].frequency, 40);
        EXPECT_EQ(log.tones[1].frequency, 100);
        EXPECT_EQ(log.tones[2].frequency, 150);
        for (std::size_t step = 3; step < 153; ++step) EXPECT_EQ(log.tones[step].frequency, 250);
        EXPECT_EQ(log.tones[153].frequency, 300);
        EXPECT_LT(log.tones[154].frequency, log.tones[155].frequency);
        EXPECT_LT(log.tones[155].frequency, log.tones[156].frequency);
    }
}

TEST_F(MatressHopping, GapNarrowsForElevenStagesThenStays) {
    startStage(0);
    shared.soundOff = 1;
    frame();
    for (int stages = 1; stages <= 14; ++stages) {
        fly(1, 291, 30);
        frame();
        ASSERT_EQ(stagesWon(), static_cast<float>(stages));
        // The twelfth win and later ones add nothing: 14 stages still give 44.
        const float narrowed = static_cast<float>(std::min(stages, 11) * 4);
        EXPECT_EQ(arena.scratchA, 119 - narrowed) << stages;
        EXPECT_EQ(arena.scratchB, 17 + narrowed) << stages;
    }
    EXPECT_EQ(arena.scratchA, 75);
    EXPECT_EQ(arena.scratchB, 61);
}

TEST_F(MatressHopping, FromStageFourteenOnEachStageHasOneShot) {
    struct Case {
        float stagesWon, ammoAfterWin;
    };
    // Ammunition follows the count after the win: 12 becomes 13 and gives 2 shots, 13 becomes 14
    // and gives 1.
    for (const Case& c : {Case{11, 2}, Case{12, 2}, Case{13, 1}, Case{14, 1}, Case{30, 1}}) {
        startStage(c.stagesWon);
        shared.soundOff = 1;
        fly(1, 291, 30);
        frame();
        EXPECT_EQ(arena.ammo, c.ammoAfterWin) << c.stagesWon;
    }
    // Later updates hold the single shot ready from stage 14 on.
    const std::pair<float, float> held[] = {{13, 0}, {14, 1}, {20, 1}};
    for (const auto& [stages, ammo] : held) {
        startStage(stages);
        // Takes away the ammunition. At 13 the update leaves it at 0; at 14 and 20 it is set to 1
        // again.
        arena.ammo = 0;
        frame();
        EXPECT_EQ(arena.ammo, ammo) << stages;
    }
}

TEST_F(MatressHopping, CuttingTheRopeInTheLandingUpdateSavesTheFigure) {
    startStage(4, "1 Enter\n");  // should the round wrongly end, its wait ends too
    // 151 is past the landing height, so without the cut this update would end the round. The win
    // puts the figure back near the top before the landing is tested.
    arena.playerY = 151;
    fly(1, 291, 30);
    EXPECT_EQ(frame(), RoundStatus::Playing);
    EXPECT_EQ(arena.gameOver, 0);
    EXPECT_EQ(stagesWon(), 5);
    EXPECT_LE(arena.playerY, 59);
    EXPECT_EQ(row(15), "");
}

TEST_F(MatressHopping, LandingOnTheSpikesEndsTheRoundWithTheStagesWon) {
    struct Case {
        float playerY, stagesWon, best;
        RoundStatus status;
        const char* message;
        float newBest;
    };
    // The figure lands at y above 149, so at 149 itself play goes on. The best changes only for
    // more stages: 5 beats 3, while 3 and 2 leave it.
    const Case cases[] = {
        {149, 5, 3, RoundStatus::Playing, "", 3},
        {149.5f, 5, 3, RoundStatus::Over, "  You beat the old score of 3 !", 5},
        {152, 3, 3, RoundStatus::Over, "", 3},
        {150, 2, 3, RoundStatus::Over, "", 3},
    };
    for (const Case& c : cases) {
        startStage(c.stagesWon, "1 Enter\n");
        shared.highScores[1] = c.best;
        arena.playerY = c.playerY;
        EXPECT_EQ(frame(), c.status) << c.playerY;
        EXPECT_EQ(arena.gameOver, c.status == RoundStatus::Over ? 1 : 0) << c.playerY;
        EXPECT_EQ(row(10), c.message) << c.playerY;
        EXPECT_EQ(shared.highScores[1], c.newBest) << c.playerY;
        if (c.status == RoundStatus::Over) {
            EXPECT_EQ(row(15).substr(14), "GAME-OVER");
        }
    }
}

TEST_F(MatressHopping, AShotUnderTheWallFromTheLowFigureCutsTheRopeInTime) {
    startStage(0, "1 Space\n");
    // At y 140 or more the wall no longer stops a shot, so the gap does not matter here.
    arena.playerY = 140;
    shared.speedFactor = 1;
    const FrameRoutine routine = matressHoppingFrame;
    int passes = 0;
    // The limit of 200 passes ends the loop if the rope is never cut; the stage check after it
    // then fails.
    while (stagesWon() == 0 && passes < 200) {
        ASSERT_FALSE(runPass(*round, routine));
        ASSERT_EQ(arena.gameOver, 0);
        if (arena.shot1State == "N") {
            EXPECT_GE(arena.shot1Y, 140);
        }
        ++passes;
    }
    EXPECT_EQ(stagesWon(), 1);
    EXPECT_LE(arena.playerY, 59) << "back near the top";
}

}  // namespace
}  // namespace sk::test
