#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/run_services.h"
#include "runs/run_file.h"
#include "runs/run_recorder.h"

namespace sk {

// The run's services with the recording kept as a run: the machine's key lines go to the
// recorder, everything else to `inner`.
class RecordingServices final : public RunServices {
  public:
    RecordingServices(RunServices& inner, RunRecorder& recorder)
        : inner_(inner), recorder_(recorder) {}

    void timePassed(const HostView& view) override { inner_.timePassed(view); }
    void record(std::string_view lines) override { recorder_.record(lines); }
    std::optional<std::string> readScores(const std::string& name, std::size_t largest,
                                          ScoreFolders folders) override {
        return inner_.readScores(name, largest, folders);
    }
    void updateScores(const std::string& name, std::size_t largest, ScoreFolders folders,
                      const ScoreSession& session) override {
        inner_.updateScores(name, largest, folders, session);
    }
    void finishRun(MachineTime now) override { inner_.finishRun(now); }

  private:
    RunServices& inner_;
    RunRecorder& recorder_;
};

// The run's services for a run replayed (watched or verified): the best scores it started
// from, never the player's score file; nothing recorded and nothing saved; the screenshots, the
// sound and the switch-off by `inner`.
class ReplayServices final : public RunServices {
  public:
    ReplayServices(RunServices& inner, const RunHeader& header);

    void timePassed(const HostView& view) override { inner_.timePassed(view); }
    void record(std::string_view) override {}
    std::optional<std::string> readScores(const std::string&, std::size_t, ScoreFolders) override {
        return scores_;
    }
    void updateScores(const std::string&, std::size_t, ScoreFolders, const ScoreSession&) override {
    }
    void finishRun(MachineTime now) override { inner_.finishRun(now); }

  private:
    RunServices& inner_;
    std::string scores_;
};

}  // namespace sk
