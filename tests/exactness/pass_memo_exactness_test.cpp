// Passes held back instead of drawn again must never show: for a table of whole runs, the screen
// at every step where a host may look, the WAV and the score file are those of the plain path,
// which draws every command as it comes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

#include "app/session_machine.h"
#include "platform/failure.h"
#include "platform/host/headless/headless_host.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "services/screenshot_png.h"
#include "shell/program.h"
#include "tests/support/headless_session.h"

namespace sk::test {
namespace {

// A host that looks at the screen every `every` steps and keeps a hash of what it saw.
class LookingHost final : public Host {
  public:
    explicit LookingHost(int every) : every_(every) {}

    void timePassed(const HostView& view, std::vector<std::string>&) override {
        if (++steps_ % every_ != 0) return;
        const Screen& screen = view.screen();
        const auto& pixels = screen.pixels();
        std::uint64_t hash = 0x9E3779B97F4A7C15u ^ static_cast<std::uint64_t>(screen.mode());
        std::size_t i = 0;
        for (; i + 8 <= pixels.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, pixels.data() + i, 8);
            hash = (hash ^ word) * 0x100000001B3u;
            hash ^= hash >> 29;
        }
        for (; i < pixels.size(); ++i) hash = (hash ^ pixels[i]) * 0x100000001B3u;
        looks.push_back({view.now, hash});
    }

    struct Look {
        MachineTime now;
        std::uint64_t hash;
        bool operator==(const Look&) const = default;
    };
    std::vector<Look> looks;

  private:
    int every_;
    long steps_ = 0;
};

// Everything one run left behind.
struct Outputs {
    std::vector<LookingHost::Look> looks;
    std::vector<std::uint8_t> finalPixels;
    std::string wav, scores;
    MachineTime end = 0;
};

// Runs the program on `keys`; `lookEvery` 0 runs it on the headless host, which never looks.
Outputs run(const std::string& keys, bool passMemo, int lookEvery) {
    const std::string wav = temporaryPath("run.wav"), scores = temporaryPath("SPSav.dat");
    SessionPlan plan = test::headlessPlan(keys, std::nullopt, 12 * 3600);
    plan.files.audioOutPath = wav;
    plan.machine.passMemo = passMemo;
    LookingHost looking(lookEvery > 0 ? lookEvery : 1);
    HeadlessHost headless;
    Host& host = lookEvery > 0 ? static_cast<Host&>(looking) : headless;
    Speaker speaker;
    Outputs outputs;
    {
        SessionMachine run(host, speaker, std::move(plan), writePngScreenshot);
        Machine& machine = run.machine;
        Program program(machine, scores);
        try {
            program.run();
        } catch (const PowerOff&) {
        }
        machine.finishSession();
        outputs.finalPixels = machine.screen().pixels();
        outputs.end = machine.now();
    }
    outputs.looks = std::move(looking.looks);
    outputs.wav = readFile(wav);
    outputs.scores = readFile(scores);
    return outputs;
}

// The start of every run: the sound question, the speed measurement, the title.
std::string startUp(bool sound) {
    return std::string("clock 12:00:00\n100 ") + (sound ? "y" : "n") + "\n+20 Enter\n2000 Enter\n";
}

// A round of `game` at `level`, played with shots, thrusts and nudges, then Esc.
std::string roundKeys(int game, int level, bool sound) {
    std::ostringstream keys;
    keys << startUp(sound);
    for (int i = 1; i < game; ++i) keys << "+50 Down\n";
    for (int i = 1; i < level; ++i) keys << "+50 Right\n";
    keys << "+100 Enter\n";
    std::mt19937 random(static_cast<unsigned>(game * 10 + level));
    const char* play[] = {"Space", "Up", "Down", "Left", "Right", "Space"};
    std::uniform_int_distribution<int> pick(0, 5), pause(60, 400);
    for (int at = 0; at < 7000; at += pause(random))
        keys << "+" << pause(random) / 2 << " " << play[pick(random)] << "\n";
    keys << "+300 Enter\n+300 Esc\n";
    return keys.str();
}

// Random keys through every screen, for a few machine minutes.
std::string soakKeys() {
    static const char* known[] = {"Up", "Down", "Left", "Right", "Space", "Enter", "k",
                                  "s",  "r",    "+",    "-",     "Tab",   "x",     "y"};
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> pick(0, 13), pause(0, 500);
    std::ostringstream keys;
    keys << startUp(true);
    for (int at = 2500; at < 150'000; at += pause(random))
        keys << at << " " << known[pick(random)] << "\n";
    return keys.str();
}

struct RunCase {
    std::string name;
    std::string keys;
};

std::vector<RunCase> runCases() {
    std::vector<RunCase> cases;
    for (int game = 1; game <= kMinigameCount; ++game) {
        for (int level : {1, 3}) {
            for (bool sound : {true, false}) {
                cases.push_back({"Minigame" + std::to_string(game) + "Level" +
                                     std::to_string(level) + (sound ? "Sound" : "Silent"),
                                 roundKeys(game, level, sound)});
            }
        }
    }
    cases.push_back({"DocsTour", readFile(std::string(SKORDAVANE_SOURCE_DIR) + "/docs/tour.keys")});
    cases.push_back({"Credits", startUp(true) + "+100 Enter\n+800 c\n"});
    cases.push_back({"SeededSoak", soakKeys()});
    return cases;
}

void PrintTo(const RunCase& runCase, std::ostream* out) {
    *out << runCase.name;
}

class PassMemoExactness : public ::testing::TestWithParam<RunCase> {};

void expectSameLooks(const Outputs& plain, const Outputs& held) {
    ASSERT_FALSE(plain.looks.empty());
    ASSERT_EQ(plain.looks.size(), held.looks.size());
    for (std::size_t i = 0; i < plain.looks.size(); ++i) {
        ASSERT_EQ(plain.looks[i], held.looks[i]) << "the screens differ first at machine time "
                                                 << plain.looks[i].now / kMicrosecond << " us";
    }
}

TEST_P(PassMemoExactness, EveryLookTheSoundAndTheScoresAreThoseOfThePlainPath) {
    const std::string& keys = GetParam().keys;
    const Outputs plain = run(keys, false, 1);
    const Outputs held = run(keys, true, 1);
    expectSameLooks(plain, held);
    EXPECT_EQ(plain.end, held.end);
    EXPECT_TRUE(plain.finalPixels == held.finalPixels);
    EXPECT_FALSE(plain.wav.empty());
    EXPECT_TRUE(plain.wav == held.wav) << "the WAV files differ";
    EXPECT_EQ(plain.scores, held.scores);
    // Unlooked at, as a headless run is, the outputs are the same too.
    const Outputs unseen = run(keys, true, 0);
    EXPECT_EQ(plain.end, unseen.end);
    EXPECT_TRUE(plain.finalPixels == unseen.finalPixels);
    EXPECT_TRUE(plain.wav == unseen.wav) << "the WAV files differ";
    EXPECT_EQ(plain.scores, unseen.scores);
}

INSTANTIATE_TEST_SUITE_P(Runs, PassMemoExactness, ::testing::ValuesIn(runCases()),
                         [](const auto& info) { return info.param.name; });

// A window looks once a display frame, so that passes stay held back across many steps.
TEST(PassMemoExactness, LooksAsSeldomAsAWindowSeeWhatThePlainPathShows) {
    const std::string keys = readFile(std::string(SKORDAVANE_SOURCE_DIR) + "/docs/tour.keys");
    for (int every : {16, 17, 61}) {
        SCOPED_TRACE(every);
        expectSameLooks(run(keys, false, every), run(keys, true, every));
    }
}

}  // namespace
}  // namespace sk::test
