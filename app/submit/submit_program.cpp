/*
 * Finds the separate submitting program on disk and replaces the game's process with it. The
 * search starts from the folder of the running executable, as /proc/self/exe gives it, and the
 * submission travels as plain command-line arguments. Control comes back to the caller only on
 * failure.
 */
#include "app/submit/submit_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>

#include "app/play.h"

namespace sk {

std::optional<std::filesystem::path> submitProgramFor(const std::filesystem::path& gameProgram,
                                                      const std::filesystem::path& libexecFromBin) {
    const std::filesystem::path bin = gameProgram.parent_path();
    for (const auto& candidate : {bin / libexecFromBin / kSubmitProgram, bin / kSubmitProgram}) {
        // Taking an error code keeps a folder that cannot be looked into from throwing, so the
        // next place is still tried.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

int handOverSubmission(const BoardSubmission& submission) {
    std::error_code error;
    // The game's own file, never a name looked up on PATH.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto program = error ? std::nullopt : submitProgramFor(self, SKORDAVANE_LIBEXEC_FROM_BIN);
    if (!program) {
        std::cerr << "skordavane: cannot send the run: " << kSubmitProgram
                  << " is not installed with the game\n";
        return kExitFailure;
    }
    const std::string path = program->string();
    // The order must match argv[1] to argv[3] in submit_main.cpp. execv needs the closing null,
    // and its parameter type needs the casts, though it leaves the strings unchanged.
    char* const arguments[] = {const_cast<char*>(path.c_str()),
                               const_cast<char*>(submission.runPath.c_str()),
                               const_cast<char*>(submission.boardUrl.c_str()),
                               const_cast<char*>(submission.name.c_str()), nullptr};
    ::execv(path.c_str(), arguments);
    // Reached only when execv failed, as a successful call does not return.
    std::cerr << "skordavane: cannot start " << path << ": " << std::strerror(errno) << "\n";
    return kExitFailure;
}

}  // namespace sk
