#include "board/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace board {
namespace {

using namespace std::chrono_literals;

ChildResult shell(const std::string& script, ChildLimits limits = {}) {
    return runChild("/bin/sh", {"-c", script}, {"ONLY=this"}, limits);
}

TEST(ChildProcess, GivesTheExitCodeAndBothOutputs) {
    ChildResult result = shell("echo out; echo err >&2; exit 3");
    EXPECT_EQ(result.end, ChildResult::End::Exited);
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(result.out, "out\n");
    EXPECT_EQ(result.err, "err\n");
}

TEST(ChildProcess, ReadsTheStandardInputItIsGiven) {
    FILE* text = tmpfile();
    ASSERT_TRUE(text);
    fputs("a run\n", text);
    fflush(text);
    rewind(text);
    ChildResult given = runChild("/bin/cat", {}, {}, {}, fileno(text));
    fclose(text);
    EXPECT_EQ(given.out, "a run\n");
    EXPECT_EQ(runChild("/bin/cat", {}, {}, {}).out, "") << "without one, nothing";
}

TEST(ChildProcess, SeesOnlyTheEnvironmentItIsGivenAndNoOpenFiles) {
    int kept = open("/dev/null", O_RDONLY);  // without close-on-exec, as a library might leave one
    ASSERT_GE(kept, 3);
    ChildResult result = shell("env | grep -v '^PWD=\\|^SHLVL=\\|^_='; ls /proc/self/fd | wc -l");
    close(kept);
    // 0, 1, 2 and the one ls opens to read the folder.
    EXPECT_EQ(result.out, "ONLY=this\n4\n");
}

// Whether the process `pid` is gone within five seconds: reaped here once it is an orphan, or
// by the child's shell, which may wait for it in the moment before its own kill lands. When it
// still runs, its group is stopped.
bool goneSoon(pid_t pid) {
    int status = 0;
    for (int tries = 0; tries < 500; ++tries) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(10ms);
    }
    kill(-getpgid(pid), SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

TEST(ChildProcess, IsKilledWithWhatItStartedWhenTheWallTimeRunsOut) {
    // What the child started outlives it, an orphan, unless its whole group is killed: the test
    // takes orphans in, to see how the one the child left ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ChildLimits limits;
    limits.wall = 300ms;
    auto start = std::chrono::steady_clock::now();
    ChildResult result = shell("sleep 30 & echo $!; sleep 30", limits);
    EXPECT_EQ(result.end, ChildResult::End::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    const pid_t started = static_cast<pid_t>(std::stol(result.out));
    const bool gone = goneSoon(started);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(gone) << "the process the child started still ran";
}

// A child that shuts its outputs and lingers has no more to read, but it is no less running: its
// wall time still holds, and its group is stopped then.
TEST(ChildProcess, ThatClosesItsOutputsIsStillKilledAtItsWallTime) {
    ChildLimits limits;
    limits.wall = 300ms;
    auto start = std::chrono::steady_clock::now();
    ChildResult result = shell("echo going quiet; exec >&- 2>&-; sleep 30", limits);
    EXPECT_EQ(result.end, ChildResult::End::TimedOut) << static_cast<int>(result.end);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(result.out, "going quiet\n");
}

TEST(ChildProcess, IsStoppedWhenTheWatchOnItsOutputSaysSo) {
    std::vector<std::string> seen;
    auto start = std::chrono::steady_clock::now();
    ChildResult result = runChild("/bin/sh", {"-c", "echo first; sleep 30; echo second"}, {}, {},
                                  -1, [&](const std::string& out) {
                                      seen.push_back(out);
                                      return false;
                                  });
    EXPECT_EQ(result.end, ChildResult::End::StoppedByCaller);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(seen, std::vector<std::string>{"first\n"});
    ChildResult watched = runChild("/bin/sh", {"-c", "echo a; echo b; exit 4"}, {}, {}, -1,
                                   [](const std::string&) { return true; });
    EXPECT_EQ(watched.end, ChildResult::End::Exited);
    EXPECT_EQ(watched.code, 4);
    EXPECT_EQ(watched.out, "a\nb\n");
}

TEST(ChildProcess, IsStoppedByItsProcessorLimit) {
    ChildLimits limits;
    limits.cpu = 1s;
    ChildResult result = shell("while :; do :; done", limits);
    EXPECT_EQ(result.end, ChildResult::End::Signalled) << static_cast<int>(result.end);
    // The soft limit's signal, or the hard limit a second later.
    EXPECT_TRUE(result.code == SIGXCPU || result.code == SIGKILL) << result.code;
    // The kernel stops the child on its own exact count; the usage it reports back is taken
    // in coarser steps and may fall a little short of the limit.
    EXPECT_GE(result.cpuSeconds, 0.8);
}

TEST(ChildProcess, CannotTakeMoreMemoryThanItsLimit) {
    ChildLimits limits;
    limits.memoryBytes = 64u << 20;
    ChildResult result = runChild("/usr/bin/python3",
                                  {"-c", "b = bytearray(200 << 20); print('got it')"}, {}, limits);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.code, 0);
}

TEST(ChildProcess, CannotWriteFiles) {
    std::string path = "/tmp/board-child-test-" + std::to_string(getpid());
    ChildResult result = shell("echo x > " + path + " && cat " + path);
    unlink(path.c_str());
    EXPECT_EQ(result.out, "");
}

TEST(ChildProcess, CannotMakeEmptyRenameOrRemoveFiles) {
    std::string folder = "/tmp/board-child-test-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (const char* name : {"/emptied", "/removed", "/renamed"}) {
        FILE* file = fopen((folder + name).c_str(), "w");
        ASSERT_TRUE(file);
        fputs("kept\n", file);
        fclose(file);
    }
    // Each in turn, whether the one before failed or not; then what the folder holds.
    ChildResult result = shell("cd " + folder + "; true > emptied; touch made; rm -f removed; " +
                               "mv renamed moved; mkdir folder; ln -s emptied link; ls; " +
                               "cat emptied removed renamed");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(result.out, "emptied\nremoved\nrenamed\nkept\nkept\nkept\n");
}

TEST(ChildProcess, IsStoppedWhenItsOutputRunsOver) {
    ChildLimits limits;
    limits.outputBytes = 1000;
    ChildResult result = shell("yes", limits);
    EXPECT_EQ(result.end, ChildResult::End::TooMuchOutput);
}

TEST(ChildProcess, AProgramThatIsNotThereIsSaidSo) {
    ChildResult result = runChild("/nonexistent/verifier", {}, {}, {});
    EXPECT_EQ(result.end, ChildResult::End::Exited);
    EXPECT_EQ(result.code, 127);
}

}  // namespace
}  // namespace board
