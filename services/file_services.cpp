/*
 * Drives a session's side outputs as machine time passes: the screenshots now due, the switch-off
 * at the stop time, then the sound. Recorded lines are flushed as they come. A side output that
 * fails on the way ends in stopped(), which complains and sets a flag, so the game goes on.
 * Exceptions from the score file pass to the caller instead.
 */
#include "services/file_services.h"

#include <algorithm>
#include <string>

#include "platform/complaint.h"
#include "platform/failure.h"
#include "services/number_file.h"

namespace sk {

// sound_ reads its path from files_, as `files` has been moved from by then; this needs files_
// declared before sound_.
FileServices::FileServices(Speaker& speaker, SessionFiles files, ScreenshotWriter writeScreenshot)
    : files_(std::move(files)),
      writeScreenshot_(writeScreenshot),
      sound_(speaker, files_.audioOutPath, files_.audioOutSpeaker) {
    if (files_.recordPath) recording_.emplace(*files_.recordPath);
    // timePassed walks the list with a single index, so it must be in order of time.
    std::stable_sort(files_.screenshots.begin(), files_.screenshots.end(),
                     [](const auto& a, const auto& b) { return a.millisecond < b.millisecond; });
}

void FileServices::timePassed(const HostView& view) {
    const auto& shots = files_.screenshots;
    while (nextScreenshot_ < shots.size() &&
           shots[nextScreenshot_].millisecond * kMillisecond <= view.now) {
        try {
            // The index moves on before the write, so a screenshot that fails is complained of
            // once and not tried again.
            writeScreenshot_(view.screen(), shots[nextScreenshot_++].path);
        } catch (const std::runtime_error& failure) {
            stopped(failure);
        }
    }
    if (files_.stopAtMillisecond && view.now >= *files_.stopAtMillisecond * kMillisecond)
        throw PowerOff{};
    try {
        sound_.catchUp(view.now);
    } catch (const OutputError& failure) {
        stopped(failure);
    }
}

void FileServices::record(std::string_view lines) {
    if (!recording_) return;
    try {
        recording_->write(lines);
        recording_->flush();
    } catch (const OutputError& failure) {
        // With the recording gone, later calls return at the top, and the failure is told once.
        recording_.reset();
        stopped(failure);
    }
}

std::optional<std::string> FileServices::readScores(const std::string& name, std::size_t largest,
                                                    ScoreFolders folders) {
    auto text = readNumberFile(name, largest);
    if (!text && folders == ScoreFolders::MustExist) requireFolderOf(name);
    return text;
}

void FileServices::updateScores(const std::string& name, std::size_t largest, ScoreFolders folders,
                                const ScoreSession& session) {
    if (folders == ScoreFolders::MadeAtSave) createFoldersOf(name);
    updateNumberFile(name, largest, session);
}

void FileServices::finishSession(MachineTime now) {
    try {
        sound_.finish(now);
    } catch (const OutputError& failure) {
        stopped(failure);
    }
    for (; nextScreenshot_ < files_.screenshots.size(); ++nextScreenshot_) {
        complain("no screenshot " + files_.screenshots[nextScreenshot_].path +
                 ": the run ended at machine time " + std::to_string(now / kMillisecond) + " ms");
    }
}

void FileServices::stopped(const std::exception& failure) {
    complain(failure.what());
    sideOutputFailed_ = true;
}

}  // namespace sk
