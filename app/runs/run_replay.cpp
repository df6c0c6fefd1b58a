#include "app/runs/run_replay.h"

#include <unistd.h>

#include <iostream>

#include "app/runs/replay_meter.h"
#include "app/session_machine.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/shared/watching_host.h"
#include "services/screenshot_png.h"

namespace sk {

namespace {

// The run at `path`; nothing, with the reason told, when it cannot be played here.
std::optional<RunFile> runToReplay(const std::string& path) {
    try {
        return loadRunFile(path);
    } catch (const RunFileError& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
        return std::nullopt;
    }
}

// How the replay ended: a quit as it came, a switch-off at the moment the window closed as that
// close, any other switch-off as no end at all.
std::optional<RunEnd> replayEnd(const RunFile& run, const GameEnd& end, std::int64_t stoppedAt) {
    if (!end.switchedOff) return runEndOf(end);
    if (run.end && run.end->how == RunEnding::Closed && end.endMs == stoppedAt)
        return RunEnd{RunEnding::Closed, end.endMs};
    return std::nullopt;
}

// Where a replay of `run` stops: at the run's own stop, or sooner where `files` says.
std::int64_t stopMs(const RunFile& run, const SessionFiles& files) {
    return std::min(files.stopAtMillisecond.value_or(replayStopMs(run)), replayStopMs(run));
}

// The run replayed with no display: what it ended as, with its rounds in `result`. On a
// terminal, a replay that takes a while says how far it has come.
GameEnd replayHeadless(const RunFile& run, SessionFiles files, ReplayResult& result) {
    HeadlessHost headless;
    std::optional<ReplayMeter> meter;
    if (isatty(STDERR_FILENO)) meter.emplace(headless, stopMs(run, files), std::cerr);
    Host& host = meter ? static_cast<Host&>(*meter) : headless;
    Speaker speaker;
    ReplayProgress progress;
    return replayRun(run, host, speaker, std::move(files), result, progress);
}

// A run --verify refuses before any replay: the reason on standard error, and as its only JSON
// line the verdict with the kind of refusal set, as {"verified":false,"unfinished":true}.
int refusedUnplayed(const std::string& reason, const char* kind, int exitCode) {
    std::cerr << "skordavane: " << reason << "\n";
    std::cout << "{\"verified\":false,\"" << kind << "\":true}\n" << std::flush;
    return exitCode;
}

}  // namespace

GameEnd replayRun(const RunFile& run, Host& host, Speaker& speaker, SessionFiles files,
                  ReplayResult& result, ReplayProgress& progress) {
    SessionPlan plan;
    plan.machine.clockSeconds = *run.keys.clockSeconds;
    plan.machine.keys = run.keys.events;
    files.recordPath.reset();
    files.stopAtMillisecond = stopMs(run, files);
    plan.files = std::move(files);
    SessionMachine replay(host, speaker, std::move(plan), writePngScreenshot, nullptr, &run.header);
    // The score file's name is never used: the replay's services keep the run's scores.
    GameEnd end = play(replay.machine, "", false, &progress);
    end.endMs = replay.machine.now() / kMillisecond;
    // A screenshot or the sound that could not be written fails the watch, which went on.
    if (end.exitCode == kExitNormal && replay.files.sideOutputFailed()) end.exitCode = kExitFailure;
    result = {progress.rounds, replayEnd(run, end, replayStopMs(run)), progress.fingerprints};
    return end;
}

int watchRunHeadless(const std::string& path, SessionFiles files) {
    const auto run = runToReplay(path);
    if (!run) return kExitUsage;
    ReplayResult result;
    return replayHeadless(*run, std::move(files), result).exitCode;
}

int watchRunInWindow(const std::string& path, WindowOptions window, SessionFiles files,
                     int fromRound) {
    const auto run = runToReplay(path);
    if (!run) return kExitUsage;
    window.spacePauses = true;
    Speaker speaker;
    WindowState state;
    const std::unique_ptr<Host> shown = makeSdlHost(window, speaker, state);
    ReplayProgress progress;
    WatchingHost host(*shown, progress.roundsBegun, fromRound);
    ReplayResult result;
    return replayRun(*run, host, speaker, std::move(files), result, progress).exitCode;
}

int verifyRun(const std::string& path, const VerifyOptions& options) {
    std::optional<RunFile> run;
    try {
        run = loadRunFile(path);
    } catch (const RunVersionError& error) {
        return refusedUnplayed(error.what(), "other_rules", kExitUsage);
    } catch (const RunFileError& error) {
        return refusedUnplayed(error.what(), "unreadable", kExitUsage);
    }
    const std::int64_t claimed = claimedLengthMs(*run);
    if (claimed > options.longestMs) {
        return refusedUnplayed(path +
                                   ": its end line or its last key reaches machine millisecond " +
                                   std::to_string(claimed) + ", past --longest " +
                                   std::to_string(options.longestMs) + ": the run is not replayed",
                               "too_long", kExitUsage);
    }
    if (options.onlyFinished && !run->end) {
        return refusedUnplayed(path +
                                   ": the run has no end line, so it is unfinished: with "
                                   "--only-finished it is not replayed",
                               "unfinished", kVerifyUnfinished);
    }
    if (options.claimFirst) std::cout << "{\"claimed_ms\":" << claimed << "}\n" << std::flush;
    ReplayResult result;
    const GameEnd end = replayHeadless(*run, {}, result);
    if (end.exitCode != kExitNormal) return end.exitCode;
    const RunVerdict verdict = verdictOn(*run, result);
    std::cout << verdict.lines << std::flush;
    if (!verdict.difference.empty())
        std::cerr << "skordavane: " << path << " does not replay as it says: " << verdict.difference
                  << "\n";
    return verdict.exitCode;
}

}  // namespace sk
