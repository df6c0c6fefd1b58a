#pragma once

#include <filesystem>
#include <optional>

#include "app/submit/board_submit.h"

namespace sk {

// --submit is sent by a program of its own, skordavane-submit, so that the game never loads the
// network and encryption libraries that only sending a run needs: they cost every game nearly
// 4 MB of memory. An installation keeps it among the programs' helpers (libexec/skordavane),
// the build tree beside the game.
inline constexpr const char* kSubmitProgram = "skordavane-submit";

// Where the game at `gameProgram` finds it: in the helpers' folder, `libexecFromBin` from the
// game's own folder, or else beside the game; nothing when neither holds it.
std::optional<std::filesystem::path> submitProgramFor(const std::filesystem::path& gameProgram,
                                                      const std::filesystem::path& libexecFromBin);

// Hands the submission over to skordavane-submit, which takes this process's place (its exit
// code is the game's). Returns only when it cannot be started: exit code 1, with the reason told.
int handOverSubmission(const BoardSubmission& submission);

}  // namespace sk
