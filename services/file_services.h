#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/session_services.h"
#include "platform/speaker.h"
#include "platform/tone_synth.h"
#include "services/audio_out.h"
#include "services/output_file.h"

namespace sk {

// A screenshot to write when machine time reaches a millisecond.
struct ScreenshotRequest {
    std::int64_t millisecond = 0;
    std::string path;
};

// Writes the screen to a file: writePngScreenshot, or writeRawScreenshot where there is no PNG
// writer.
using ScreenshotWriter = void (*)(const Screen& screen, const std::string& path);

// What a session writes to files beside the game, and when it is switched off.
struct SessionFiles {
    std::optional<std::string> recordPath = {};
    std::vector<ScreenshotRequest> screenshots = {};
    std::optional<std::string> audioOutPath = {};
    SpeakerModel audioOutSpeaker = SpeakerModel::Cone;  // what --audio-out hears the sound through
    std::optional<std::int64_t> stopAtMillisecond = {};
};

// The session's services as files: the screenshots, the sound and the recording where SessionFiles
// says, and the score file at the path the game names. An output beside the game that cannot be
// written on the way (a full disk) stops there, saying why on standard error at once, and the
// game goes on: the session is to end with exit code 1 (sideOutputFailed).
class FileServices final : public SessionServices {
  public:
    // Creates the sound's and the recording's files; throws std::runtime_error when one cannot
    // be created. The sound follows `speaker`.
    FileServices(Speaker& speaker, SessionFiles files, ScreenshotWriter writeScreenshot);

    void timePassed(const HostView& view) override;
    void record(std::string_view lines) override;
    std::optional<std::string> readScores(const std::string& name, std::size_t largest,
                                          ScoreFolders folders) override;
    void updateScores(const std::string& name, std::size_t largest, ScoreFolders folders,
                      const ScoreSession& session) override;
    // Completes the sound, and names the screenshots the session ended before.
    void finishSession(MachineTime now) override;

    // Whether an output beside the game (the recording, the sound, a screenshot) failed.
    bool sideOutputFailed() const { return sideOutputFailed_; }

  private:
    SessionFiles files_;
    ScreenshotWriter writeScreenshot_;
    std::size_t nextScreenshot_ = 0;
    AudioOut sound_;
    std::optional<OutputFile> recording_;
    bool sideOutputFailed_ = false;

    // Tells the player that an output stopped, and why.
    void stopped(const std::exception& failure);
};

}  // namespace sk
