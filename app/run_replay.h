#pragma once

#include <string>

#include "app/play.h"
#include "platform/host.h"
#include "runs/run_file.h"
#include "runs/run_verdict.h"
#include "services/file_services.h"

namespace sk {

// Plays a run on `host` with its own clock, keys and starting best scores, never the player's
// score file, writing only what `files` asks (screenshots, sound); a run the window closed is
// closed where it was, and a run without an end is switched off a machine minute after its
// last key. Returns what the replay came to.
ReplayResult replayRun(const RunFile& run, Host& host, Speaker& speaker, RunFiles files);

// --verify: replays the run headless and prints its verdict as JSON lines; returns the exit
// code (2 for a run that cannot be read or replayed here, with the reason on standard error).
int verifyRun(const std::string& path);

}  // namespace sk
