/*
 * Runs a program in a confined child process and collects its output, exit state and processor
 * time. The parent makes two pipes and forks; the child wires up its descriptors, enters the
 * sandbox, sets its limits and executes the program. The parent then polls both pipes and a
 * descriptor for the child's end until all three are done or a limit is passed. On every path
 * after a successful fork the child is reaped before the result is returned.
 */
#include "board/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "board/replay_sandbox.h"

namespace board {

namespace {

void setLimit(int resource, rlim_t value) {
    rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// The pointers lead into the strings themselves, so texts must outlive them unchanged. execve
// finds the end of the list by the null pointer.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child, between fork and exec: only calls that are safe after a fork in a program
// with threads, and nothing that allocates.
[[noreturn]] void becomeChild(int inFd, int outFd, int errFd, const ChildLimits& limits,
                              const ReplaySandbox& sandbox, char* const* argv, char* const* envp) {
    // Parent and child both do this, so the group exists whichever of them runs first.
    setpgid(0, 0);
    int in = inFd >= 0 ? inFd : open("/dev/null", O_RDONLY);
    // The copies made by dup2 do not inherit close-on-exec, so these three stay open in the
    // program.
    if (in < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(127);
    // Nothing the child runs may write a file: it is never started unconfined.
    if (!sandbox.enter()) _exit(127);
    // The board's sockets and database files stay the board's.
    close_range(3, ~0u, 0);
    // At the soft limit the kernel sends SIGXCPU, and at the hard one SIGKILL: with 60 seconds, a
    // program that ignores the first signal is killed at 61.
    auto cpu = static_cast<rlim_t>(limits.cpu.count());
    rlimit cpuLimit{cpu, cpu + 1};
    setrlimit(RLIMIT_CPU, &cpuLimit);
    setLimit(RLIMIT_AS, limits.memoryBytes);
    // A file size limit does not apply to pipes, so output still gets through.
    setLimit(RLIMIT_FSIZE, 0);
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_NOFILE, 32);
    // execve returns only when it fails; the parent then sees an ordinary exit with code 127.
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, const ChildLimits& limits,
                     int standardInput, const OutputWatch& watch) {
    ChildResult result;
    std::vector<std::string> argvTexts{program};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envTexts = environment;
    std::vector<char*> argv = pointersTo(argvTexts);
    std::vector<char*> envp = pointersTo(envTexts);
    // Fetched before the fork, along with the argument lists, so that the child has nothing left
    // to allocate.
    const ReplaySandbox& sandbox = ReplaySandbox::get();

    std::array<int, 2> outPipe{-1, -1};
    std::array<int, 2> errPipe{-1, -1};
    // Close-on-exec keeps a program started meanwhile by another thread from inheriting the write
    // ends and holding the pipes open.
    if (pipe2(outPipe.data(), O_CLOEXEC) != 0) return result;
    if (pipe2(errPipe.data(), O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        becomeChild(standardInput, outPipe[1], errPipe[1], limits, sandbox, argv.data(),
                    envp.data());
    }
    // As long as the parent held a write end, reading would never reach the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    // The child's own group, so that anything it started is stopped with it.
    setpgid(pid, pid);
    // Readable once the child has ended: a child that closes its outputs and lingers is still
    // waited for only until its wall time is up. (The C library's own call for it is not declared
    // for C++ in every version.)
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    // Exited stands here for nothing having gone wrong yet, and the loop runs only while it holds.
    // Without a descriptor for the child's end the loop is skipped and the child is killed below.
    result.end = ended >= 0 ? ChildResult::End::Exited : ChildResult::End::NotStarted;
    std::array<pollfd, 3> watched{pollfd{outPipe[0], POLLIN, 0}, pollfd{errPipe[0], POLLIN, 0},
                                  pollfd{ended, POLLIN, 0}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    auto deadline = start + limits.wall;
    // A descriptor set to -1 is finished, and poll passes over it.
    auto running = [&] {
        return std::any_of(watched.begin(), watched.end(),
                           [](const pollfd& p) { return p.fd >= 0; });
    };
    while (result.end == ChildResult::End::Exited && running()) {
        // Rounded down to whole milliseconds, so less than one millisecond left counts as time up.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.end = ChildResult::End::TimedOut;
            break;
        }
        int ready = poll(watched.data(), watched.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            result.end = ChildResult::End::NotStarted;
            break;
        }
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            char buffer[65536];
            ssize_t got = read(watched[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
                // Checked after appending, so the text kept can pass the limit by up to one
                // buffer: with 1048576 bytes allowed, at most 1114112 are kept.
                if (sinks[i]->size() > limits.outputBytes)
                    result.end = ChildResult::End::TooMuchOutput;
                else if (i == 0 && watch && !watch(result.out))
                    result.end = ChildResult::End::StoppedByCaller;
            } else if (got == 0 || errno != EINTR) {
                // End of output or a real read error finishes this pipe; an interrupted read is
                // tried again in the next round.
                close(watched[i].fd);
                watched[i].fd = -1;
            }
        }
        // Only taken out of the poll here, since it is closed after the loop. Output still in the
        // pipes goes on being read.
        if (watched[2].fd >= 0 && watched[2].revents != 0) watched[2].fd = -1;
    }
    if (result.end != ChildResult::End::Exited) {
        // The negative number means the whole group. The child is also killed by its own number,
        // in case the group was not made. It has not been reaped yet, so the number still belongs
        // to it.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        if (watched[i].fd >= 0) close(watched[i].fd);
    }
    if (ended >= 0) close(ended);
    int status = 0;
    rusage usage{};
    // Reaps the child, which would otherwise stay a zombie, and brings its processor time.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A run stopped by the parent keeps that reason and the code -1, though its status would show
    // a signal.
    if (result.end == ChildResult::End::Exited) {
        if (WIFEXITED(status)) {
            result.code = WEXITSTATUS(status);
        } else {
            result.end = ChildResult::End::Signalled;
            result.code = WTERMSIG(status);
        }
    }
    return result;
}

}  // namespace board
