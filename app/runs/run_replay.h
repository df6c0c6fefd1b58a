#pragma once

#include <cstdint>
#include <string>

#include "app/play.h"
#include "app/runs/replay_progress.h"
#include "platform/host.h"
#include "platform/host/window/sdl_host.h"
#include "platform/machine_time.h"
#include "runs/run_file.h"
#include "runs/run_verdict.h"
#include "services/file_services.h"

namespace sk {

// Plays a run on `host` with its own clock, keys and starting best scores, never the player's
// score file, writing only what `files` asks (screenshots, sound); a run the window closed is
// closed where it was, a run that quit is switched off past the millisecond it quit in, and a
// run without an end a machine minute after its last key. Returns how the game ended, and in
// `result` what the replay came to; `progress` follows the rounds as they go.
GameEnd replayRun(const RunFile& run, Host& host, Speaker& speaker, SessionFiles files,
                  ReplayResult& result, ReplayProgress& progress);

// --watch headless: plays the run as it was played, writing the screenshots and the sound
// `files` asks for (and switching off at its stop time, if sooner). Returns the exit code.
int watchRunHeadless(const std::string& path, SessionFiles files);

// --watch in the window `window`: the same, paced and shown, with the player's keys kept from
// the game (Esc stops watching, Space pauses as Pause does, Right skips to the next round); before
// round `fromRound` begins it runs unpaced and unshown.
// Throws NoDisplay.
int watchRunInWindow(const std::string& path, WindowOptions window, SessionFiles files,
                     int fromRound);

// What --verify takes before it replays a run: at most `longestMs` of machine time (its end line
// or its last key), with `onlyFinished` only a run with its end line, and with `claimFirst` it
// says the run's claimed length before the replay, so that a caller can stop a replay it will
// not pay for.
struct VerifyOptions {
    std::int64_t longestMs = kLatestMillisecond;
    bool onlyFinished = false;
    bool claimFirst = false;
};

// --verify: replays the run headless and prints its verdict as JSON lines; returns the exit
// code (2 for a run that cannot be read or replayed here, with the reason on standard error).
// A run refused before its replay gets only its verdict line, which says why.
int verifyRun(const std::string& path, const VerifyOptions& options);

}  // namespace sk
