#include "app/run_replay.h"

#include <iostream>

#include "app/run_machine.h"
#include "platform/host/headless_host.h"
#include "services/screenshot_png.h"

namespace sk {

namespace {

// A replay gives up this long after the last key, as a headless run does.
constexpr std::int64_t kReplayAfterLastKeyMs = 60'000;

// The rounds a replay plays.
struct RoundsPlayed : RunObserver {
    std::vector<RoundRecord> rounds;
    void gameBegan(bool, const PerMinigame<float>&) override {}
    void roundPlayed(const RoundRecord& round) override { rounds.push_back(round); }
};

std::int64_t stopMs(const RunFile& run) {
    if (run.end && run.end->how == RunEnding::Closed) return run.end->ms;
    const std::int64_t lastKey = run.keys.events.empty() ? 0 : run.keys.events.back().millisecond;
    return lastKey + kReplayAfterLastKeyMs;
}

// How the replay ended: a quit as it came, a switch-off at the moment the window closed as that
// close, any other switch-off as no end at all.
std::optional<RunEnd> replayEnd(const RunFile& run, const GameEnd& end, std::int64_t stoppedAt) {
    if (!end.switchedOff) return runEndOf(end);
    if (run.end && run.end->how == RunEnding::Closed && end.endMs == stoppedAt)
        return RunEnd{RunEnding::Closed, end.endMs};
    return std::nullopt;
}

}  // namespace

ReplayResult replayRun(const RunFile& run, Host& host, Speaker& speaker, RunFiles files) {
    RunPlan plan;
    plan.machine.clockSeconds = *run.keys.clockSeconds;
    plan.machine.keys = run.keys.events;
    files.recordPath.reset();
    files.stopAtMillisecond = stopMs(run);
    plan.files = std::move(files);
    RunMachine replay(host, speaker, std::move(plan), writePngScreenshot, nullptr, &run.header);
    RoundsPlayed played;
    // The score file's name is never used: the replay's services keep the run's scores.
    GameEnd end = play(replay.machine, "", false, &played);
    end.endMs = replay.machine.now() / kMillisecond;
    return {played.rounds, replayEnd(run, end, stopMs(run))};
}

int verifyRun(const std::string& path) {
    RunFile run;
    try {
        run = loadRunFile(path);
    } catch (const RunFileError& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitUsage;
    }
    HeadlessHost host;
    Speaker speaker;
    const RunVerdict verdict = verdictOn(run, replayRun(run, host, speaker, {}));
    std::cout << verdict.lines << std::flush;
    if (!verdict.difference.empty())
        std::cerr << "skordavane: " << path << " does not replay as it says: " << verdict.difference
                  << "\n";
    return verdict.exitCode;
}

}  // namespace sk
