// The run loop, pause and commands every host shares, driven by a host that only keeps a log.
#include "platform/host/shared/host_loop.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/pass_memo.h"

namespace sk {
namespace {

// A host that writes down what the loop asks of it. `onTurn` runs at each halted turn, as the
// keys a real host reads then would.
struct LoggingSide final : HostSide {
    bool serviceDue(WallTime) const override { return due; }
    void serve(const HostView&, WallTime) override {
        log.push_back("serve");
        if (onServe) onServe();
    }
    bool worthWaiting(WallTime, WallTime) const override { return waits; }
    void waitUntil(const HostView&, WallTime until) override {
        log.push_back("wait");
        waitedUntil = until;
    }
    bool hidden() override { return outOfSight; }
    void haltedTurn(const HostView&) override {
        log.push_back("halted turn");
        if (onTurn) onTurn(++turns);
    }
    void holdSound(bool held) override { log.push_back(held ? "hold sound" : "sound on"); }
    void skipSound(MachineTime now) override {
        log.push_back("sound skipped to " + std::to_string(now / kSecond) + " s");
    }
    void toggleFullscreen() override { log.push_back("fullscreen"); }
    void saveScreenshot(const Screen&) override { log.push_back("screenshot"); }
    void showPaused(bool paused) override { log.push_back(paused ? "paused" : "going on"); }
    Volume& volume() override { return level; }
    void showVolume(const Volume& shown) override {
        log.push_back("volume " + std::to_string(shown.level()));
    }

    bool due = false, waits = false, outOfSight = false;
    int turns = 0;
    WallTime waitedUntil{};
    std::function<void()> onServe;
    std::function<void(int)> onTurn;
    Volume level;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

struct HostLoopTest : testing::Test {
    // One call of timePassed at machine time `now`; returns the keys it gave the game.
    std::vector<std::string> pass(MachineTime now = 0) {
        PassMemo memo(screen, false);
        std::vector<std::string> typed;
        loop.timePassed(HostView(now, screen, memo, true), typed);
        return typed;
    }
    Screen screen;
    LoggingSide side;
    HostLoop loop{side};
};

TEST_F(HostLoopTest, AnyKeyButACommandEndsAPauseAndGoesNoFurther) {
    EXPECT_FALSE(loop.keyDown(HostCommand::Pause));
    EXPECT_TRUE(loop.paused());
    EXPECT_FALSE(loop.keyDown(HostCommand::None)) << "the key that ends the pause";
    EXPECT_FALSE(loop.paused());
    EXPECT_TRUE(loop.keyDown(HostCommand::None)) << "the next key is the game's";
    EXPECT_EQ(side.log, (Log{"paused", "going on"}));
}

TEST_F(HostLoopTest, PauseAgainEndsThePause) {
    loop.keyDown(HostCommand::Pause);
    EXPECT_FALSE(loop.keyDown(HostCommand::Pause));
    EXPECT_FALSE(loop.paused());
}

TEST_F(HostLoopTest, VolumeAndFullscreenKeysLeaveAPauseAlone) {
    loop.keyDown(HostCommand::Pause);
    EXPECT_FALSE(loop.keyDown(HostCommand::VolumeDown));
    EXPECT_FALSE(loop.keyDown(HostCommand::VolumeDown));
    EXPECT_FALSE(loop.keyDown(HostCommand::VolumeUp));
    EXPECT_FALSE(loop.keyDown(HostCommand::ToggleFullscreen));
    EXPECT_TRUE(loop.paused());
    EXPECT_EQ(side.level.level(), Volume::kFull - Volume::kStep);
    EXPECT_EQ(side.log, (Log{"paused", "volume 90", "volume 80", "volume 90", "fullscreen"}));
}

// The host writes what the loop notes over its picture.
TEST_F(HostLoopTest, ThePauseAndTheVolumeAreNotedOverThePicture) {
    const ModeGeometry& mode = geometryOf(ScreenMode::Mode13);
    const auto noted = [&] {
        const RowSpan rows = loop.notes().take(wallClock(), mode);
        return rows.first <= rows.last;
    };
    EXPECT_FALSE(noted());
    loop.keyDown(HostCommand::Pause);
    EXPECT_TRUE(noted());
    loop.keyDown(HostCommand::VolumeDown);
    EXPECT_TRUE(noted()) << "the volume below the pause";
    EXPECT_FALSE(noted());
    loop.keyDown(HostCommand::None);
    EXPECT_TRUE(noted()) << "the pause went, the volume stays a moment";
}

TEST_F(HostLoopTest, AControllerKeyEndsAPauseAndGoesNoFurther) {
    EXPECT_TRUE(loop.padKeyDown());
    loop.keyDown(HostCommand::Pause);
    EXPECT_FALSE(loop.padKeyDown());
    EXPECT_FALSE(loop.paused());
    EXPECT_TRUE(loop.padKeyDown());
}

// The window system sends the text of a key after the key: a command's text is no key of the
// game's, and neither is that of the key that ended a pause.
TEST_F(HostLoopTest, TheTextOfAKeyTheHostKeptNeverReachesTheGame) {
    loop.keyDown(HostCommand::VolumeUp);
    loop.keys().textTyped("x");
    loop.keyDown(HostCommand::Pause);
    loop.keyDown(HostCommand::None);
    loop.keys().textTyped("y");
    ASSERT_TRUE(loop.keyDown(HostCommand::None));
    loop.keys().pressed(7, std::nullopt, WallTime{});
    loop.keys().textTyped("z");
    EXPECT_EQ(pass(), (std::vector<std::string>{"z"}));
}

TEST_F(HostLoopTest, LosingTheKeyboardLetsGoOfTheHeldKeyAndPausesWhenAsked) {
    loop.keys().pressed(7, NamedKey::Up, WallTime{});
    loop.focusLost(false);
    EXPECT_FALSE(loop.paused());
    loop.keys().repeat(WallTime{} + std::chrono::seconds(1), true);
    EXPECT_EQ(pass().size(), 1u) << "the press, and no repeat of a key no longer held";
    loop.focusLost(true);
    EXPECT_TRUE(loop.paused());
    EXPECT_FALSE(loop.keyDown(HostCommand::VolumeUp)) << "a command leaves the pause alone";
    EXPECT_FALSE(loop.keyDown(HostCommand::None)) << "the next key ends it, as after Pause";
    EXPECT_FALSE(loop.paused());
}

TEST_F(HostLoopTest, AScreenshotIsTakenOnlyWhileTheMachineShowsItsScreen) {
    loop.keyDown(HostCommand::Screenshot);
    EXPECT_TRUE(side.log.empty()) << "no screen to take between two passes";
    side.due = true;
    side.onServe = [&] { loop.keyDown(HostCommand::Screenshot); };
    pass();
    EXPECT_EQ(side.log, (Log{"serve", "screenshot"}));
}

TEST_F(HostLoopTest, TheHostIsServedWhenDueAndWaitsWhenWorthIt) {
    pass();
    EXPECT_TRUE(side.log.empty());
    side.due = side.waits = true;
    pass();
    EXPECT_EQ(side.log, (Log{"serve", "wait"}));
}

// While paused the machine stands still: no time passes until a key ends the pause, the sound
// holds meanwhile, and the pace starts again from the moment it resumes.
TEST_F(HostLoopTest, APausedMachineStandsStillUntilAKeyEndsThePause) {
    pass(0);  // starts the pace
    side.onTurn = [&](int turn) {
        if (turn == 3) loop.keyDown(HostCommand::None);
    };
    loop.keyDown(HostCommand::Pause);
    side.log.clear();
    EXPECT_TRUE(pass(kSecond).empty()) << "the key that ended the pause is not the game's";
    EXPECT_EQ(side.log, (Log{"hold sound", "halted turn", "halted turn", "halted turn", "going on",
                             "sound on"}));
    EXPECT_EQ(loop.pacer().dueBy(wallClock(), 5 * kSecond), 5 * kSecond) << "pace restarted";
}

TEST_F(HostLoopTest, AHostOutOfSightStandsStillUntilItIsSeenAgain) {
    side.outOfSight = true;
    side.onTurn = [&](int turn) { side.outOfSight = turn < 2; };
    pass();
    EXPECT_EQ(side.log, (Log{"hold sound", "halted turn", "halted turn", "sound on"}));
    EXPECT_FALSE(loop.paused());
}

// A watched run skips a round unshown: the machine is a round further on when the host sees it
// again. The pace starts in step there, without waiting for the skipped time, and the skipped
// sound goes unheard; without the word the host would wait for the whole skipped time.
TEST_F(HostLoopTest, AfterTheMachineRanAheadThePaceStartsInStepAgain) {
    side.waits = true;
    const auto waitsFor = [&] { return side.waitedUntil - wallClock(); };
    pass(0);  // starts the pace
    pass(30 * kSecond);
    EXPECT_GT(waitsFor(), std::chrono::seconds(29)) << "not told: waits for the time skipped";
    loop.ranAhead();
    side.log.clear();
    pass(60 * kSecond);
    EXPECT_LE(waitsFor(), WallTime{}) << "told: due at once";
    EXPECT_EQ(loop.pacer().dueBy(wallClock(), 60 * kSecond), 60 * kSecond);
    pass(61 * kSecond);
    EXPECT_GT(waitsFor(), std::chrono::milliseconds(900)) << "paced again from there";
    EXPECT_EQ(side.log, (Log{"sound skipped to 60 s", "wait", "wait"})) << "skipped once only";
}

}  // namespace
}  // namespace sk
