/*
 * Starts the game as a separate process in two ways. runProgramIn goes through the shell, waits,
 * and reads the output back from temporary files, while startProgram spawns the game directly and
 * returns at once. Each process id from startProgram goes to waitForProgram, which collects the
 * exit code.
 */
#include "tests/support/program_result.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/headless_session.h"

extern char** environ;

namespace sk::test {

ProgramResult runProgram(const std::string& arguments) {
    return runProgramIn(".", "", arguments);
}

ProgramResult runProgramIn(const std::string& directory, const std::string& environment,
                           const std::string& arguments) {
    const std::string outputFile = temporaryPath("stdout.txt");
    const std::string errorFile = temporaryPath("stderr.txt");
    // A program that waits for ever fails the test instead of holding it.
    const std::string command = "cd " + quoted(directory) + " && env " + environment +
                                " timeout -k 5 120 " + std::string(SKORDAVANE_BINARY) + " " +
                                arguments + " </dev/null >" + quoted(outputFile) + " 2>" +
                                quoted(errorFile);
    // A run past 120 seconds is sent SIGTERM and gives timeout's code 124; one still there 5
    // seconds later is killed. If the cd fails, the game never starts and both texts are "".
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outputFile),
            readFile(errorFile)};
}

pid_t startProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {SKORDAVANE_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into `words`, which must not change until the spawn is done. No shell is
    // involved, so arguments are passed unquoted.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

int waitForProgram(pid_t program) {
    int status = 0;
    // A failed start, -1, is stopped here, since waitpid would take -1 to mean any child.
    if (program < 0 || ::waitpid(program, &status, 0) != program) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& path) {
    std::string text = "'";
    // A quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : path) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace sk::test
