#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/play.h"
#include "app/runs/run_replay.h"
#include "app/submit/board_submit.h"
#include "platform/host/window/sdl_host.h"
#include "platform/machine.h"
#include "services/file_services.h"

namespace sk {

// Everything the command line can ask for.
struct Options {
    bool headless = false;
    std::optional<std::string> keysPath;
    std::optional<std::string> recordPath;
    // Runs: prove one headless, or watch one; no game kept as a run.
    std::optional<std::string> verifyPath;
    std::optional<std::string> watchPath;
    VerifyOptions verifying;
    int fromRound = 1;
    bool noRuns = false;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<std::string> audioOutPath;
    std::optional<int> clockSeconds;
    std::optional<std::int64_t> stopAtMs;
    std::optional<std::string> scoreFile;  // empty: the usual place
    // The window, where the command line says; the rest comes from the settings file.
    std::optional<bool> fullscreen;
    std::optional<int> scale;
    std::optional<bool> integerScaling;
    // The sound, where the command line says.
    std::optional<int> volume;
    std::optional<SpeakerModel> speaker;
    bool passMemo = true;
    // --submit: send a run to a score board instead of playing.
    std::optional<BoardSubmission> submission;
};

// Parses the command line; returns the exit code instead when the program should end at once
// (--help, --version, or bad arguments, which are explained on standard error).
std::variant<Options, int> parseOptions(int argc, char** argv);

}  // namespace sk
