#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/run_services.h"
#include "state/minigame_count.h"
#include "state/run_observer.h"

namespace sk {

// The score file's text as a quit would save it at this moment, handed to the page whenever the
// best scores change (a new best, r), so that the page stores it when it is hidden or closed
// without calling into the game, which is halted then. The run's services are `storage`'s.
class LatestScores final : public RunObserver, public RunServices {
  public:
    LatestScores(RunServices& storage, std::string scoreFile)
        : storage_(storage), scoreFile_(std::move(scoreFile)) {}

    void gameBegan(bool soundOn, const PerMinigame<float>& bestScores) override;
    void roundPlayed(const RoundRecord&) override {}

    void timePassed(const HostView& view) override;
    void record(std::string_view lines) override { storage_.record(lines); }
    std::optional<std::string> readScores(const std::string& name, std::size_t largest) override {
        return storage_.readScores(name, largest);
    }
    void updateScores(const std::string& name, std::size_t largest,
                      const ScoreSession& session) override {
        storage_.updateScores(name, largest, session);
    }
    void finishRun(MachineTime now) override { storage_.finishRun(now); }

  private:
    void handOver();

    RunServices& storage_;
    std::string scoreFile_;
    const PerMinigame<float>* best_ = nullptr;  // the game's own, from its start
    PerMinigame<float> loaded_{};
    PerMinigame<float> handed_{};
};

}  // namespace sk
