#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/session_machine.h"
#include "arena/arena.h"
#include "arena/round.h"
#include "games/minigames.h"
#include "platform/host/headless/headless_host.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "services/screenshot_png.h"
#include "services/session_plan.h"
#include "tests/support/headless_session.h"
#include "tests/support/screen_text.h"
#include "tests/support/tone_log.h"

namespace sk::test {

// A machine in mode 13 with a freshly set-up round, for calling the arena's steps and the
// minigames' frame routines directly. Keys (a key script) are typed at their machine times, so
// a test that reaches a round end gives it an Enter.
struct RoundFixture : ::testing::Test {
    HeadlessHost host;
    Speaker speaker;
    ToneLog log;
    std::unique_ptr<SessionMachine> run;
    Machine* machine = nullptr;
    SharedState shared;
    ArenaState arena;
    std::unique_ptr<Round> round;

    // Starts the machine; `game` and `level` are what the menu would have chosen.
    void start(int game, std::int16_t level = 1, const std::string& keys = "") {
        // A test that waits for a key it never gets ends with PowerOff instead of hanging.
        SessionPlan plan = headlessPlan(keys, 3'600'000, 0);
        plan.machine.switchOffAfterLastKey = false;
        if (machine) speaker.removeListener(&log);  // a test may start several rounds
        run.reset();
        run = std::make_unique<SessionMachine>(host, speaker, std::move(plan), writePngScreenshot);
        machine = &run->machine;
        speaker.addListener(&log);
        machine->setScreenMode(13);
        shared.currentGame = static_cast<float>(game);
        shared.level = level;
        shared.speedFactor = 40;
        round = std::make_unique<Round>(Round{*machine, shared, arena, kArenaRules});
        setUpRound(*round);
        log.tones.clear();
    }
    void TearDown() override {
        if (machine) speaker.removeListener(&log);
    }

    const Screen& screen() const { return machine->screen(); }
    std::string row(int r) const { return test::rowText(screen(), r); }
    // Puts a shot in flight at (x, y).
    void fly(int shot, float x, float y) {
        (shot == 1 ? arena.shot1State : arena.shot2State) = "N";
        (shot == 1 ? arena.shot1X : arena.shot2X) = x;
        (shot == 1 ? arena.shot1Y : arena.shot2Y) = y;
    }
};

}  // namespace sk::test
