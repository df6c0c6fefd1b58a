/*
 * Checks how the board finds a system user, becomes that user for good, and chooses from its
 * command line whether to do so. Changing user cannot be undone, so such checks run in a forked
 * child that reports through its exit code. What is expected depends on who runs the tests: some
 * need root and are skipped without it, while the last takes a different path for each.
 */
#include "board/board_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "board/board_options.h"

namespace board {
namespace {

// The exit code of `body` run in a child process.
int inChild(const std::function<int()>& body) {
    pid_t child = fork();
    // _exit ends the child at once, so it neither returns into the test runner nor flushes output
    // buffers copied from the parent.
    if (child == 0) _exit(body());
    int status = 0;
    // A failed fork, or a child ended by a signal, gives -1, which no exit code can equal, as
    // those run from 0 to 255.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(BoardUser, IsFoundWithItsGroupsAndHome) {
    std::optional<BoardUser> nobody = findUser("nobody");
    passwd* entry = getpwnam("nobody");
    ASSERT_TRUE(nobody && entry);
    EXPECT_EQ(nobody->uid, entry->pw_uid);
    EXPECT_EQ(nobody->gid, entry->pw_gid);
    EXPECT_EQ(nobody->home, entry->pw_dir);
    EXPECT_NE(std::find(nobody->groups.begin(), nobody->groups.end(), entry->pw_gid),
              nobody->groups.end());
    EXPECT_FALSE(findUser("no-such-user"));
}

TEST(BoardUser, IsBecomeForGoodWithNoWayBackToRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
    BoardUser nobody = *findUser("nobody");
    // Each check its own exit code: 0 when the child is nobody alone, and for good.
    int code = inChild([&] {
        try {
            becomeUser(nobody);
        } catch (const std::exception&) {
            return 1;
        }
        // Real, effective and saved ids are all compared: a saved id still 0 would let the process
        // take root back.
        uid_t uids[3];
        gid_t gids[3];
        getresuid(&uids[0], &uids[1], &uids[2]);
        getresgid(&gids[0], &gids[1], &gids[2]);
        for (int i = 0; i < 3; ++i) {
            if (uids[i] != nobody.uid || gids[i] != nobody.gid) return 2;
        }
        // Called with size 0, getgroups only returns the count, which sizes the list for the
        // second call. The comparison is exact, order included, so a group left over from root
        // gives 3.
        std::vector<gid_t> groups(static_cast<std::size_t>(getgroups(0, nullptr)));
        if (getgroups(static_cast<int>(groups.size()), groups.data()) < 0 ||
            groups != nobody.groups) {
            return 3;
        }
        if (std::getenv("HOME") != nobody.home) return 4;
        // A check that fails here means that one of these calls succeeded, so some way back was
        // open.
        if (setuid(0) == 0 || seteuid(0) == 0 || setgid(0) == 0 || setgroups(0, nullptr) == 0) {
            return 5;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// What the board's command line makes of `arguments`: "exit CODE", "become USER" or "stay".
std::string outcomeOf(std::vector<std::string> arguments) {
    // The program name and a game come first, so that a case lists only what it varies.
    arguments.insert(arguments.begin(), {"skordavane-board", "--game", "/bin/true"});
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which must not change until parsing is
    // done.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    auto parsed = parseBoardOptions(static_cast<int>(argv.size()), argv.data());
    if (auto* code = std::get_if<int>(&parsed)) return "exit " + std::to_string(*code);
    const BoardOptions& options = std::get<BoardOptions>(parsed);
    return options.user ? "become " + options.user->name : "stay";
}

struct UserCase {
    std::vector<std::string> arguments;
    std::string outcome;
};

// The index and outcome of the first case that came out otherwise, else "".
std::string firstWrong(const std::vector<UserCase>& cases) {
    // Stops at the first mismatch: "2: stay" means that the third case gave "stay".
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string outcome = outcomeOf(cases[i].arguments);
        if (outcome != cases[i].outcome) return std::to_string(i) + ": " + outcome;
    }
    return "";
}

TEST(BoardUser, StartedAsRootTheBoardMustBeToldAUserOtherThanRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "the board is started as root only by root";
    EXPECT_EQ(firstWrong({
                  {{}, "exit 2"},
                  {{"--user", "nobody"}, "become nobody"},
                  {{"--user", "root"}, "exit 2"},
                  {{"--user", "no-such-user"}, "exit 2"},
              }),
              "");
}

TEST(BoardUser, StartedAsAUserTheBoardStaysThatUser) {
    // As root, the cases are run by a child that became nobody.
    auto cases = [](const std::string& self, const std::string& other) {
        return std::vector<UserCase>{
            {{}, "stay"},
            {{"--user", self}, "stay"},
            {{"--user", other}, "exit 2"},
            {{"--user", "root"}, "exit 2"},
            {{"--user", "no-such-user"}, "exit 2"},
        };
    };
    if (geteuid() != 0) {
        std::string self = getpwuid(geteuid())->pw_name;
        // The other user must differ from the one running the tests, so "daemon" steps in when
        // that is nobody.
        EXPECT_EQ(firstWrong(cases(self, self == "nobody" ? "daemon" : "nobody")), "");
        return;
    }
    BoardUser nobody = *findUser("nobody");
    // The child can hand back only a number, so the index of a wrong case is lost here and 1
    // stands for any mismatch.
    EXPECT_EQ(inChild([&] {
                  becomeUser(nobody);
                  return firstWrong(cases("nobody", "daemon")).empty() ? 0 : 1;
              }),
              0);
}

}  // namespace
}  // namespace board
