// The game in the browser: the page starts a game, and its test mode runs key scripts unpaced.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/page/page_run.h"
#include "app/play.h"
#include "app/runs/replay_progress.h"
#include "app/session_machine.h"
#include "platform/complaint.h"
#include "platform/failure.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/page/web_host.h"
#include "platform/host/shared/watching_host.h"
#include "platform/machine.h"
#include "platform/number_text.h"
#include "runs/run_file.h"
#include "services/page/page_services.h"
#include "services/screenshot_raw.h"
#include "services/session_plan.h"
#include "state/minigame_count.h"

// What the page does for the game (page.js).
EM_JS(void, webGameEnded, (int exitCode, const char* failure),
      { Skordavane.gameEnded(exitCode, UTF8ToString(failure)); });
EM_JS(int, webLocalTimeOfDay, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
});

namespace {

using namespace sk;

// The score file's name as the game shows it; the page keeps its text.
constexpr const char* kScoreFile = "SPSav.dat";

// The usual file-creation mask: the browser's file system does not start with it, and a score
// file that the test mode saves without it cannot be read back.
void setFileCreationMask() {
    ::umask(022);
}

// The game the player is playing in the page, while there is one.
PageRun* playing = nullptr;

class Playing {
  public:
    explicit Playing(PageRun& run) { playing = &run; }
    ~Playing() { playing = nullptr; }
    Playing(const Playing&) = delete;
    Playing& operator=(const Playing&) = delete;
};

}  // namespace

extern "C" {

// One game with the player at the page, paced to the wall clock; `clockSeconds` below zero
// takes the local time of day. The sound comes through the speaker `flatSpeaker` chooses, at
// `volume` (0 to 100). The page learns the end through Skordavane.gameEnded.
EMSCRIPTEN_KEEPALIVE int skordavane_play(int clockSeconds, int flatSpeaker, int volume) {
    GameEnd end;
    {
        Speaker speaker;
        const SoundSettings sound{flatSpeaker ? SpeakerModel::Flat : SpeakerModel::Cone, volume};
        auto host = makeWebHost(speaker, sound);
        PageServices storage;
        PageRun services(storage, kScoreFile);
        MachineSetup setup;
        setup.clockSeconds = clockSeconds >= 0 ? clockSeconds : webLocalTimeOfDay();
        setup.services = &services;
        Machine machine(*host, speaker, std::move(setup));
        {
            const Playing shown(services);
            end = play(machine, kScoreFile, false, &services);
        }
        services.closeRun(end);
    }
    webGameEnded(end.exitCode, end.failure.c_str());
    return end.exitCode;
}

// A run watched in the page, as `--watch` plays it in the window: its own clock, keys and best
// scores, never the player's stored scores or runs; the player's keys never reach the game and
// Esc stops watching. Before round `fromRound` begins it runs unpaced and unshown. A run the page
// cannot play ends at once, with the reason. The page learns the end through
// Skordavane.gameEnded.
EMSCRIPTEN_KEEPALIVE int skordavane_watch(const char* text, int length, int fromRound,
                                          int flatSpeaker, int volume) {
    RunFile run;
    try {
        run = parseRunFile(std::string_view(text, static_cast<std::size_t>(length)), "the run");
    } catch (const RunFileError& error) {
        webGameEnded(kExitUsage, error.what());
        return kExitUsage;
    }
    GameEnd end;
    {
        Speaker speaker;
        const SoundSettings sound{flatSpeaker ? SpeakerModel::Flat : SpeakerModel::Cone, volume};
        auto shown = makeWebHost(speaker, sound);
        ReplayProgress progress;
        WatchingHost host(*shown, progress.roundsBegun, fromRound);
        SessionPlan plan;
        plan.machine.clockSeconds = *run.keys.clockSeconds;
        plan.machine.keys = run.keys.events;
        plan.files.stopAtMillisecond = replayStopMs(run);
        SessionMachine replay(host, speaker, std::move(plan), writeRawScreenshot, nullptr,
                              &run.header);
        // The score file's name is never used: the replay's services keep the run's scores.
        end = play(replay.machine, "", false, &progress);
    }
    webGameEnded(end.exitCode, end.failure.c_str());
    return end.exitCode;
}

// What `--headless --keys KEYS --screenshot ... --audio-out AUDIO --score-file SCORES --stop-at
// MS` does, for the tests: unpaced, with the screenshots as bare framebuffers. Empty paths and a
// negative stopAtMs are left out.
EMSCRIPTEN_KEEPALIVE int skordavane_test_run(const char* keysPath, const char* screenshots,
                                             const char* scoreFile, const char* audioPath,
                                             double stopAtMs) {
    setFileCreationMask();
    SessionPlan plan;
    try {
        SessionOptions options;
        options.keysPath = keysPath;
        options.files.screenshots = parseScreenshotList(screenshots);
        if (*audioPath) options.files.audioOutPath = audioPath;
        if (stopAtMs >= 0) options.files.stopAtMillisecond = static_cast<std::int64_t>(stopAtMs);
        options.switchOffAfterLastKey = true;
        plan = planSession(options, 0);
    } catch (const std::exception& error) {
        complain(error.what());
        return kExitUsage;
    }
    try {
        Speaker speaker;
        HeadlessHost host;
        SessionMachine run(host, speaker, std::move(plan), writeRawScreenshot);
        return play(run.machine, scoreFile, false).exitCode;
    } catch (const std::runtime_error& error) {
        complain(error.what());
        return kExitUsage;
    }
}

// The ending of the game being played, were the page closed now (PageRun::endingIfClosedNow):
// the page adds it to the run's text so far to send the run to a score board. "" without a game
// or a round. Called while the game gives the browser its turn.
EMSCRIPTEN_KEEPALIVE const char* skordavane_run_ending() {
    static std::string ending;
    ending = playing ? playing->endingIfClosedNow() : "";
    return ending.c_str();
}

// What the game's score-file reader says of `length` bytes of score text: "" when it reads
// them, else its message.
EMSCRIPTEN_KEEPALIVE const char* skordavane_check_scores(const char* text, int length) {
    static std::string problem;
    problem.clear();
    try {
        numbersInText(std::string_view(text, static_cast<std::size_t>(length)), kScoreFile,
                      kMinigameCount);
    } catch (const MachineFailure& failure) {
        problem = failure.what();
    }
    return problem.c_str();
}

}  // extern "C"
