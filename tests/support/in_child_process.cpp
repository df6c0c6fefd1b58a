/*
 * Forks to run a test body apart from the test process, and lets that child give up root.
 */
#include "tests/support/in_child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sk::test {

int inChildProcess(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Stays 99 when `body` throws; _exit then skips the exit handlers inherited from the test.
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool becomeNobody() {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) return true;
    // The user id goes last, because changing groups needs the root rights it gives up.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace sk::test
