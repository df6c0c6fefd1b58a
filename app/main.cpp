#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <variant>

#include "app/figure_icon.h"
#include "app/file_clashes.h"
#include "app/options.h"
#include "app/play.h"
#include "app/runs/kept_runs.h"
#include "app/runs/run_recording.h"
#include "app/runs/run_replay.h"
#include "app/screenshot_saver.h"
#include "app/session_machine.h"
#include "app/session_settings.h"
#include "app/settings_file.h"
#include "app/submit/submit_program.h"
#include "app/user_dirs.h"
#include "platform/failure.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/shared/stop_signals.h"
#include "platform/host/window/sdl_host.h"
#include "platform/machine.h"
#include "services/file_services.h"
#include "services/safe_save.h"
#include "services/screenshot_png.h"
#include "services/session_plan.h"
#include "shell/program.h"

namespace {

using namespace sk;

int localTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// The window remembers its settings here; headless runs have none.
std::filesystem::path settingsPath(const UserDirs& dirs) {
    return dirs.config / "skordavane.conf";
}

SessionPlan sessionPlan(const Options& options, const ScorePlace& scores, const UserDirs& dirs) {
    const auto settings =
        options.headless ? std::nullopt : std::optional(settingsPath(dirs).string());
    if (const auto clash = fileClash(options, scores.path, settings))
        throw std::runtime_error(*clash);
    SessionOptions session;
    session.keysPath = options.keysPath;
    session.clockSeconds = options.clockSeconds;
    // The recording is a run, which the program writes (RecordedRun), not the files.
    session.files = {std::nullopt, options.screenshots, options.audioOutPath,
                     options.speaker.value_or(SpeakerModel::Cone), options.stopAtMs};
    session.switchOffAfterLastKey = options.headless;
    session.passMemo = options.passMemo;
    return planSession(session, localTimeOfDay());
}

// The saves answer to the program's stop signals: a second one ends a wait for another program's
// lock, the scores kept beside the file.
class SignalledStops final : public StopRequests {
  public:
    bool hurried() override { return StopSignals::hurried(); }
    void hold() override { StopSignals::hold(); }
    void release() override { StopSignals::release(); }
};

// The window's icon: the figure, four times enlarged.
constexpr int kWindowIconFactor = 4;

// The settings a windowed session starts from. A file that cannot be read never stops the game.
SettingsRead loadSettings(const std::filesystem::path& path) {
    SettingsRead read = readSettingsFile(path);
    for (const auto& problem : read.problems)
        std::cerr << "skordavane: " << path.string() << ": " << problem << "\n";
    return read;
}

// Keeps what the player changed while playing. A file that could not be read is left as it is
// (the player was told at the start).
void saveSettings(const std::filesystem::path& path, const SettingsRead& file,
                  const Settings& atStart, const Settings& atEnd) {
    if (file.unreadable) return;
    if (file.found && rememberedSettings(file.settings, atStart, atEnd) == file.settings) return;
    try {
        for (const auto& note : saveSettingsFile(path, atStart, atEnd))
            std::cerr << "skordavane: " << note << "\n";
    } catch (const std::exception& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
    }
}

// A session whose output beside the game failed on the way ends with exit code 1, however the game
// itself ended.
int exitCodeOf(const GameEnd& end, const FileServices& services) {
    return end.exitCode == kExitNormal && services.sideOutputFailed() ? kExitFailure : end.exitCode;
}

// A session without a window; the settings file is the window's, not read here.
int playHeadless(SessionPlan plan, const ScorePlace& scores, RecordedRun* recorded) {
    Speaker speaker;
    std::optional<StopSignals> signals;
    HeadlessHost host([&signals] { return signals->take(); });
    signals.emplace();
    RunRecorder* recorder = recorded ? &recorded->recorder() : nullptr;
    SessionMachine session(host, speaker, std::move(plan), writePngScreenshot, recorder, nullptr);
    GameEnd end = play(session.machine, scores.path, scores.createFolders, recorder);
    end.exitCode = exitCodeOf(end, session.files);
    return recorded ? recorded->close(end) : end.exitCode;
}

// A session in the window (which watches the stop signals itself), with the settings it remembers.
int playWindowed(const Options& options, SessionPlan plan, const ScorePlace& scores,
                 const UserDirs& dirs, RecordedRun* recorded) {
    const std::filesystem::path settingsFile = settingsPath(dirs);
    const SettingsRead file = loadSettings(settingsFile);
    const Settings atStart = sessionSettings(file.settings, options);
    WindowOptions window = windowOptions(atStart, options);
    window.saveScreenshot = screenshotSaver(dirs.pictures);
    window.icon = figureIconArgb(kWindowIconFactor);
    // --audio-out records through the speaker the window plays.
    plan.files.audioOutSpeaker = atStart.speaker;
    // The game is kept as a run, unless the player records it elsewhere or keeps none.
    std::optional<KeptRun> kept;
    if (!recorded && atStart.keepRuns) kept.emplace(dirs.data / "runs", localNow());
    RunRecorder* recorder = recorded ? &recorded->recorder() : kept ? &kept->recorder() : nullptr;
    WindowState state;
    GameEnd end;
    Play* game = nullptr;
    const FileServices* services = nullptr;
    // The display lost: the game ends there and then, keeping what a closed window keeps.
    window.lastWords = [&] {
        GameEnd lastEnd = game ? game->endAtOnce() : end;
        if (services) lastEnd.exitCode = exitCodeOf(lastEnd, *services);
        if (game && kept) kept->close(lastEnd);
        const int code = game && recorded ? recorded->close(lastEnd) : lastEnd.exitCode;
        if (!lastEnd.switchedOff)
            saveSettings(settingsFile, file, atStart, settingsAtEnd(atStart, state));
        return code;
    };
    // Outlives the window's own watch: a stop signal that comes once the game has ended, while
    // the program finishes, has nothing left to stop and must not kill it half way.
    const StopSignals signalsWhileEnding;
    {
        Speaker speaker;
        const std::unique_ptr<Host> host = makeSdlHost(window, speaker, state);
        SessionMachine session(*host, speaker, std::move(plan), writePngScreenshot, recorder,
                               nullptr);
        Play running(session.machine, scores.path, scores.createFolders, recorder);
        game = &running;
        services = &session.files;
        end = running.run();
        end.exitCode = exitCodeOf(end, session.files);
        game = nullptr;
        services = nullptr;
        if (kept) kept->close(end);
        if (recorded) end.exitCode = recorded->close(end);
    }
    if (!end.switchedOff) saveSettings(settingsFile, file, atStart, settingsAtEnd(atStart, state));
    return end.exitCode;
}

// --watch, headless or in the window as the settings file has it (which is read, never written).
int watch(const Options& options, const ScorePlace& scores, const UserDirs& dirs) {
    if (const auto clash = fileClash(options, scores.path, std::nullopt)) {
        std::cerr << "skordavane: " << *clash << "\n";
        return kExitUsage;
    }
    SessionFiles files{std::nullopt, options.screenshots, options.audioOutPath,
                       options.speaker.value_or(SpeakerModel::Cone), options.stopAtMs};
    if (options.headless) return watchRunHeadless(*options.watchPath, std::move(files));
    const Settings settings = sessionSettings(loadSettings(settingsPath(dirs)).settings, options);
    files.audioOutSpeaker = settings.speaker;
    try {
        WindowOptions window = windowOptions(settings, options);
        window.saveScreenshot = screenshotSaver(dirs.pictures);
        return watchRunInWindow(*options.watchPath, std::move(window), std::move(files),
                                options.fromRound);
    } catch (const std::exception& error) {
        return reportFailure(error);
    }
}

int playSession(const Options& options, SessionPlan plan, const ScorePlace& scores,
                const UserDirs& dirs) {
    try {
        std::optional<RecordedRun> recorded;
        if (options.recordPath) recorded.emplace(*options.recordPath);
        RecordedRun* recording = recorded ? &*recorded : nullptr;
        if (options.headless) return playHeadless(std::move(plan), scores, recording);
        return playWindowed(options, std::move(plan), scores, dirs, recording);
    } catch (const NoDisplay& error) {
        return reportFailure(error);
    } catch (const std::runtime_error& error) {
        // An output that cannot be created is a usage error found before the game starts.
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitUsage;
    } catch (const std::exception& error) {
        return reportFailure(error);
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parseOptions(argc, argv);
    if (const int* code = std::get_if<int>(&parsed)) return *code;
    const Options& options = std::get<Options>(parsed);
    if (options.submission) return handOverSubmission(*options.submission);
    // A broken pipe or a file-size limit is an output that fails (its message, the scores saved,
    // exit code 1), never the end of the program with nothing saved.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    SignalledStops stops;
    answerStopRequests(&stops);
    if (options.verifyPath) return verifyRun(*options.verifyPath, options.verifying);
    const UserDirs dirs = userDirs(processEnvironment());
    const ScorePlace scores = options.scoreFile
                                  ? ScorePlace{*options.scoreFile, false}
                                  : defaultScorePlace(std::filesystem::current_path(), dirs);
    if (options.watchPath) return watch(options, scores, dirs);
    SessionPlan plan;
    try {
        plan = sessionPlan(options, scores, dirs);
    } catch (const std::exception& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitUsage;
    }
    return playSession(options, std::move(plan), scores, dirs);
}
