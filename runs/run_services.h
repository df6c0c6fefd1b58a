#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/session_services.h"
#include "runs/run_file.h"
#include "runs/run_recorder.h"

namespace sk {

// The run's services with the recording kept as a run: the machine's key lines go to the
// recorder, everything else to `inner`.
class RecordingServices final : public ForwardingServices {
  public:
    RecordingServices(SessionServices& inner, RunRecorder& recorder)
        : ForwardingServices(inner), recorder_(recorder) {}

    void record(std::string_view lines) override { recorder_.record(lines); }

  private:
    RunRecorder& recorder_;
};

// The run's services for a run replayed (watched or verified): the best scores it started
// from, never the player's score file; nothing recorded and nothing saved; the screenshots, the
// sound and the switch-off by `inner`.
class ReplayServices final : public ForwardingServices {
  public:
    ReplayServices(SessionServices& inner, const RunHeader& header);

    void record(std::string_view) override {}
    std::optional<std::string> readScores(const std::string&, std::size_t, ScoreFolders) override {
        return scores_;
    }
    void updateScores(const std::string&, std::size_t, ScoreFolders, const ScoreSession&) override {
    }

  private:
    std::string scores_;
};

}  // namespace sk
