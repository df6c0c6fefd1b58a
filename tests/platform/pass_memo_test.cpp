#include "platform/pass_memo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "services/file_services.h"
#include "services/screenshot_png.h"
#include "tests/support/temporary_path.h"

namespace sk {
namespace {

constexpr const char* kFigure =
    "C14R3 C2R2 C7U1R1L4 C2L2 C14U2 C2L1D4 C12D4R3H1L1U3R1D2 BD10 C0L2DR3";
constexpr const char* kEraser = "C0 R35 D L40 D R40 D12 L40DR40DL40";

// One pass as the game draws them: later commands paint over earlier ones.
using Step = void (*)(Machine&, int);
const Step kPass[] = {
    [](Machine& m, int) { m.line(5, 5, 315, 160, 15, LineKind::Box); },
    [](Machine& m, int y) { m.drawSpriteAt(28, static_cast<float>(y), kFigure); },
    [](Machine& m, int y) { m.drawSpriteAt(13, static_cast<float>(y - 8), kEraser); },
    [](Machine& m, int) { m.line(20, 40, 60, 90, 12, LineKind::Segment); },
    [](Machine& m, int) { m.circle(80, 60, 20, 9); },
    [](Machine& m, int) { m.line(10, 50, 70, 70, 0, LineKind::FilledBox); },
    [](Machine& m, int) {
        m.locate(22, 2);
        m.printText("A:", LineEnd::Newline);
    },
    [](Machine& m, int) { m.plot(40, 60); },
};

struct Drawn {
    HeadlessHost host;
    Speaker speaker;
    FileServices files;
    Machine machine;
    Drawn(bool memo, std::vector<ScreenshotRequest> screenshots = {})
        : files(speaker, {.screenshots = std::move(screenshots)}, writePngScreenshot),
          machine(host, speaker, [&] {
              MachineSetup setup;
              setup.passMemo = memo;
              setup.services = &files;
              return setup;
          }()) {
        machine.setScreenMode(13);
    }
};

// Passes at a figure height: two alike, then a third alike too, then one that differs.
const int kHeights[] = {50, 50, 50, 50, 52, 52, 52};

TEST(PassMemo, TheScreenInTheMiddleOfAHeldBackPassIsThePlainPathsAfterEveryCommand) {
    Drawn plain(false), held(true);
    for (int y : kHeights) {
        for (const Step step : kPass) {
            step(plain.machine, y);
            step(held.machine, y);
            ASSERT_TRUE(plain.machine.screen().pixels() == held.machine.screen().pixels());
            ASSERT_EQ(plain.machine.now(), held.machine.now());
        }
        plain.machine.pollKey();
        held.machine.pollKey();
    }
}

// Passes as the arena draws them: the scenery alone, then now and then the scenery with more
// drawn after it: a figure that crosses the long upright side of the box, a line into the
// filled box, a circle over another, a box over the bottom side. Only some of the held-back
// commands show when a pass differs; the screen must still be the plain path's wherever one
// looks.
using PassStep = void (*)(Machine&, int);
const PassStep kScenery[] = {
    [](Machine& m, int) { m.line(5, 5, 315, 160, 15, LineKind::Box); },
    [](Machine& m, int) { m.line(5, 5, 5, 160, 15, LineKind::Segment); },
    [](Machine& m, int) { m.line(100, 100, 140, 130, 2, LineKind::FilledBox); },
    [](Machine& m, int) { m.drawSpriteAt(28, 50, kFigure); },
    [](Machine& m, int) { m.circle(200, 80, 12, 9); },
    [](Machine& m, int) {
        m.locate(22, 2);
        m.printText("A:", LineEnd::Newline);
    },
};
const PassStep kMore[] = {
    [](Machine& m, int pass) {
        m.drawSpriteAt(static_cast<float>(pass % 12), static_cast<float>(20 + pass * 3 % 140),
                       kFigure);
    },
    [](Machine& m, int pass) {
        m.line(110, 90, static_cast<float>(120 + pass % 12), 140, 14, LineKind::Segment);
    },
    [](Machine& m, int pass) { m.circle(static_cast<float>(190 + pass % 12), 85, 10, 4); },
    [](Machine& m, int) { m.line(0, 158, 320, 162, 3, LineKind::Box); },
};

TEST(PassMemo, PassesThatDifferOnlyAfterTheirStartShowThePlainPathsScreenWhereverOneLooks) {
    // Looks after every command, now and then, and only between passes.
    for (const int every : {1, 3, 7, 0}) {
        Drawn plain(false), held(true);
        long steps = 0;
        auto step = [&](PassStep draw, int pass) {
            draw(plain.machine, pass);
            draw(held.machine, pass);
            if (every == 0 || ++steps % every != 0) return;
            ASSERT_TRUE(plain.machine.screen().pixels() == held.machine.screen().pixels())
                << "pass " << pass << ", a look every " << every << " commands";
        };
        for (int pass = 0; pass < 60; ++pass) {
            for (const PassStep draw : kScenery) step(draw, pass);
            if (pass % 3 == 1 || pass % 7 == 0) {
                for (const PassStep draw : kMore) step(draw, pass);
            }
            plain.machine.pollKey();
            held.machine.pollKey();
            ASSERT_TRUE(plain.machine.screen().pixels() == held.machine.screen().pixels())
                << "after pass " << pass << ", a look every " << every << " commands";
        }
    }
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PassMemo, ScreenshotsTakenWhilePassesAreHeldBackAreThePlainPaths) {
    const std::string directory = test::temporaryPath("shots");
    std::vector<ScreenshotRequest> plainShots, heldShots;
    for (int ms = 40; ms < 400; ms += 7) {
        plainShots.push_back({ms, directory + "-plain-" + std::to_string(ms) + ".png"});
        heldShots.push_back({ms, directory + "-held-" + std::to_string(ms) + ".png"});
    }
    {
        Drawn plain(false, plainShots), held(true, heldShots);
        // Only the screenshots look: every pass between two of them is held back whole or in part.
        for (int pass = 0; pass < 1000; ++pass) {
            const int y = 40 + pass / 40;
            for (const Step step : kPass) {
                step(plain.machine, y);
                step(held.machine, y);
            }
            plain.machine.pollKey();
            held.machine.pollKey();
        }
        ASSERT_GT(plain.machine.now(), 400 * kMillisecond);
    }
    for (std::size_t i = 0; i < plainShots.size(); ++i) {
        const std::string expected = fileText(plainShots[i].path);
        ASSERT_FALSE(expected.empty()) << plainShots[i].path;
        EXPECT_EQ(expected, fileText(heldShots[i].path)) << "at " << plainShots[i].millisecond;
    }
}

TEST(PassMemo, ARepeatedPassWritesNoRowOfTheScreen) {
    Drawn held(true);
    for (int pass = 0; pass < 2; ++pass) {
        for (const Step step : kPass) step(held.machine, 50);
        held.machine.pollKey();
    }
    const std::uint64_t before = held.machine.screen().version();
    for (const Step step : kPass) step(held.machine, 50);
    held.machine.pollKey();
    const Screen& screen = held.machine.screen();
    for (int y = 0; y < screen.height(); ++y) EXPECT_FALSE(screen.rowWrittenSince(y, before)) << y;
}

}  // namespace
}  // namespace sk
