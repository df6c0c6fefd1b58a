// Long storms of random keys through every screen of the program, headless: the program must
// never crash or hang, its memory must not grow with the length of the run, and the score file
// must always be a valid one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/numbers.h"
#include "tests/support/headless_session.h"

extern char** environ;

namespace sk::test {
namespace {

constexpr std::int64_t kMinute = 60'000;

// A run of the program: its exit code and the most memory it held.
struct SoakRun {
    int exitCode = -1;
    long maxResidentKb = 0;
};

SoakRun runSoak(const std::string& keys, const std::string& scores) {
    const std::vector<std::string> arguments = {SKORDAVANE_BINARY, "--headless", "--keys", keys,
                                                "--score-file",    scores};
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    SoakRun run;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.maxResidentKb = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Random keys: every key the game knows and many it does not, now and then in quick bursts.
std::string keyStorm(std::mt19937& random, std::int64_t lengthMs, bool allowLeaving) {
    static const std::vector<std::string> known = {"Up",    "Down",      "Left", "Right", "Space",
                                                   "Enter", "k",         "s",    "r",     "+",
                                                   "-",     "Backspace", "Tab",  "n",     "y"};
    static const std::string others = "abdefghijlmopqtuvwxzABCKSRZ0123456789.,;:!?#*/=()[]";
    std::uniform_int_distribution<int> pause(0, 400), choice(0, 99), burst(0, 9);
    std::ostringstream script;
    script << "clock 12:00:00\n100 y\n+10 Enter\n";
    for (std::int64_t at = 1500; at < lengthMs;) {
        at += burst(random) == 0 ? 0 : pause(random);
        const int pick = choice(random);
        std::string key =
            pick < 70 ? known[static_cast<std::size_t>(pick) % known.size()]
                      : std::string(1, others[static_cast<std::size_t>(pick) % others.size()]);
        if (allowLeaving && pick == 99) key = choice(random) < 50 ? "Esc" : "c";
        script << at << " " << key << "\n";
        // A second Enter gets out of a line input that the first one answered with "Redo".
        if (key == "Enter") script << at << " Enter\n";
    }
    return script.str();
}

// A score file as the game writes it: eight numbers, commas, carriage return and line feed.
bool validScoreFile(const std::string& text) {
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
    std::istringstream items(text.substr(0, text.size() - 2));
    int count = 0;
    for (std::string item; std::getline(items, item, ',');) {
        if (!parseNumber(item)) return false;
        ++count;
    }
    return count == 8;
}

TEST(Soak, ManyRunsOfKeyStormsKeepTheScoreFileValid) {
    std::mt19937 random(20261222);
    const std::string scores = temporaryPath("SPSav.dat");
    int quits = 0;
    for (int run = 0; run < 24; ++run) {
        const std::string keys = temporaryPath("storm.keys");
        writeFile(keys, keyStorm(random, 5 * kMinute, true));
        const SoakRun result = runSoak(keys, scores);
        ASSERT_EQ(result.exitCode, 0) << "run " << run << " with " << keys;
        const std::string file = readFile(scores);
        if (!file.empty()) {
            ++quits;
            ASSERT_TRUE(validScoreFile(file)) << file;
        }
    }
    EXPECT_GT(quits, 0);
}

TEST(Soak, MemoryDoesNotGrowWithTheLengthOfARun) {
    std::mt19937 random(7);
    const std::string shortKeys = temporaryPath("short.keys"),
                      longKeys = temporaryPath("long.keys");
    writeFile(shortKeys, keyStorm(random, 15 * kMinute, false));
    writeFile(longKeys, keyStorm(random, 120 * kMinute, false));
    const SoakRun shortRun = runSoak(shortKeys, temporaryPath("short.dat"));
    const SoakRun longRun = runSoak(longKeys, temporaryPath("long.dat"));
    ASSERT_EQ(shortRun.exitCode, 0);
    ASSERT_EQ(longRun.exitCode, 0);
    // The long script itself takes memory; allow for it and nothing more.
    const long scriptKb = static_cast<long>(readFile(longKeys).size() / 1024) * 2;
    EXPECT_LT(longRun.maxResidentKb, shortRun.maxResidentKb + scriptKb + 2048)
        << shortRun.maxResidentKb << " kB after 15 minutes, " << longRun.maxResidentKb
        << " kB after 2 hours";
}

}  // namespace
}  // namespace sk::test
