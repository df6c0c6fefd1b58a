#include "games/minigames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "arena/arena.h"
#include "arena/controls.h"
#include "tests/support/round_fixture.h"

namespace sk::test {
namespace {

TEST(MinigameNumber, OnlyAWholeNumberOfTheMenuNamesAMinigame) {
    const std::pair<float, int> cases[] = {
        {1, 1},
        {2, 2},
        {8, 8},
        {0, 0},
        {9, 0},
        {-1, 0},
        {1.5f, 0},
        {7.999f, 0},
        {1e10f, 0},
        {-1e10f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& [currentGame, number] : cases)
        EXPECT_EQ(minigameNumber(currentGame), number) << currentGame;
}

using MinigameRounds = RoundFixture;

// A game number without a minigame plays the bare arena: its frame routine draws nothing and
// changes nothing, and the up and down keys thrust.
TEST_F(MinigameRounds, AGameNumberWithoutAMinigamePlaysTheBareArena) {
    for (const float currentGame : {0.0f, 9.0f, -2.0f, 2.5f}) {
        start(0);
        shared.currentGame = currentGame;
        MinigameValues values;
        const ArenaState before = arena;
        const std::vector<std::uint8_t> screenBefore = screen().pixels();
        EXPECT_EQ(frameRoutineFor(currentGame, values)(*round), RoundStatus::Playing);
        EXPECT_EQ(arena.bounceSpeed, before.bounceSpeed) << currentGame;
        EXPECT_EQ(arena.roundScores, before.roundScores) << currentGame;
        EXPECT_EQ(arena.scratchA, 0) << currentGame;
        EXPECT_EQ(screen().pixels(), screenBefore) << currentGame;

        shared.upDownRequest = 1;
        actOnRequests(*round);
        EXPECT_EQ(arena.ammo, 1) << currentGame << ": a thrust costs one";
    }
}

// The set-up starts every minigame's score afresh, whichever game number the round plays, so
// minigame 8 starts at 3 even in another minigame's round.
TEST_F(MinigameRounds, EveryRoundStartsEveryMinigamesScore) {
    for (int game = 0; game <= kMinigameCount + 1; ++game) {
        start(game);
        arena.roundScores.fill(99);
        setUpRound(*round);
        for (int n = 1; n <= 7; ++n) EXPECT_EQ(arena.roundScores[n], 0) << game << " " << n;
        EXPECT_EQ(arena.roundScores[8], 3) << game;
    }
}

// Minigame 1 alone has no thrusts.
TEST_F(MinigameRounds, OnlyTheFirstMinigameRefusesThrusts) {
    for (int game = 1; game <= kMinigameCount; ++game) {
        start(game);
        shared.upDownRequest = 1;
        actOnRequests(*round);
        EXPECT_EQ(arena.ammo, game == 1 ? 2 : 1) << game;
    }
}

}  // namespace
}  // namespace sk::test
