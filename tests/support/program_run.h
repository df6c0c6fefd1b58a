#pragma once

#include <string>

namespace sk::test {

// What the game program printed and how it ended, when started as a separate process.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// Runs the skordavane program with these command-line arguments (already quoted for the shell).
ProgramRun runProgram(const std::string& arguments);

// Quotes a path for the shell.
std::string quoted(const std::string& path);

}  // namespace sk::test
