#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sk::test {

// What the game program printed and how it ended, when started as a separate process.
struct ProgramResult {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// Runs the skordavane program with these command-line arguments (already quoted for the shell).
ProgramResult runProgram(const std::string& arguments);
// The same in `directory`, with `environment` (NAME=value words, quoted) added to the program's.
ProgramResult runProgramIn(const std::string& directory, const std::string& environment,
                           const std::string& arguments);

// Starts the skordavane program with these arguments, its output thrown away, and returns its
// process id; waitForProgram returns its exit code (-1 when a signal ended it).
pid_t startProgram(const std::vector<std::string>& arguments);
int waitForProgram(pid_t program);

// Quotes a path for the shell.
std::string quoted(const std::string& path);

}  // namespace sk::test
