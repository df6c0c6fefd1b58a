/*
 * Runs the game through the shell with empty input, waits for it, and returns its exit code with
 * the text of both outputs, caught in temporary files.
 */
#include "tests/support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/headless_run.h"

namespace sk::test {

ProgramRun runProgram(const std::string& arguments) {
    const std::string outputFile = temporaryPath("stdout.txt");
    const std::string errorFile = temporaryPath("stderr.txt");
    const std::string command = std::string(SKORDAVANE_BINARY) + " " + arguments + " </dev/null >" +
                                quoted(outputFile) + " 2>" + quoted(errorFile);
    const int status = std::system(command.c_str());
    // The exit code is -1 when the shell itself did not exit normally.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outputFile),
            readFile(errorFile)};
}

std::string quoted(const std::string& path) {
    std::string text = "'";
    // Inside single quotes the shell leaves all but the quote itself alone, so a'b becomes
    // 'a'\''b'.
    for (char c : path) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace sk::test
