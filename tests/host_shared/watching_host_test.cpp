// The window while a run is watched, driven by a window that only keeps a log.
#include "platform/host/shared/watching_host.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/pass_memo.h"

namespace sk {
namespace {

// A window that notes each look at the machine and each word that it ran ahead, and gives the
// keys `typing` holds at the next look.
struct LoggingWindow final : Host {
    void timePassed(const HostView& view, std::vector<std::string>& typed) override {
        log.push_back("look at " + std::to_string(view.now / kSecond) + " s");
        queueLooksEmpty.push_back(view.keyQueueEmpty);
        typed.insert(typed.end(), typing.begin(), typing.end());
        typing.clear();
    }
    void ranAhead() override { log.push_back("ran ahead"); }

    std::vector<std::string> typing;
    std::vector<std::string> log;
    std::vector<bool> queueLooksEmpty;
};

using Log = std::vector<std::string>;

struct WatchingHostTest : testing::Test {
    void watchFrom(int fromRound) { host.emplace(window, roundsBegun, fromRound); }
    // One pass of machine time at `second`, with `begun` rounds begun by then and the run's
    // keys waiting in the game's queue or not.
    void pass(int second, int begun, bool queueEmpty = true) {
        roundsBegun = begun;
        PassMemo memo(screen, false);
        std::vector<std::string> typed;
        host->timePassed(HostView(second * kSecond, screen, memo, queueEmpty), typed);
        EXPECT_TRUE(typed.empty()) << "the player's keys never reach the game";
    }
    Screen screen;
    LoggingWindow window;
    int roundsBegun = 0;
    std::optional<WatchingHost> host;
};

TEST_F(WatchingHostTest, RightSkipsUnshownToTheNextRoundsStart) {
    watchFrom(1);
    pass(1, 0);
    window.typing = {std::string(pc_key::kRight)};
    pass(2, 1);  // Right comes in round 1
    pass(3, 1);
    pass(4, 1);
    pass(5, 2);  // round 2 begins
    pass(6, 2);
    EXPECT_EQ(window.log,
              (Log{"look at 1 s", "look at 2 s", "ran ahead", "look at 5 s", "look at 6 s"}));
}

// Round N begins at its menu Enter: the rounds before it, and the screens between them, are
// never shown; the first round shows everything from the title on.
TEST_F(WatchingHostTest, FromARoundTheWindowFirstLooksAtThatRoundsStart) {
    watchFrom(3);
    pass(1, 0);
    pass(2, 1);
    pass(3, 2);
    pass(4, 3);
    EXPECT_EQ(window.log, (Log{"ran ahead", "look at 4 s"}));
}

// The window repeats a held key only while the game's queue is empty, so that no backlog builds;
// while watching, the held Right never reaches the game, and keys of the run that the game has
// not read yet must not hold it back.
TEST_F(WatchingHostTest, TheHeldKeyRepeatsWhateverTheRunLeftInTheGamesQueue) {
    watchFrom(1);
    pass(1, 0, false);
    pass(2, 0, true);
    pass(3, 1, false);
    EXPECT_EQ(window.queueLooksEmpty, (std::vector<bool>{true, true, true}));
}

TEST_F(WatchingHostTest, EscStopsWatching) {
    watchFrom(1);
    pass(1, 0);
    window.typing = {"a", std::string(pc_key::kEscape)};
    EXPECT_THROW(pass(2, 0), WindowClosed);
}

}  // namespace
}  // namespace sk
