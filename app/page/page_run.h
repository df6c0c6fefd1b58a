#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/play.h"
#include "platform/machine_time.h"
#include "platform/session_services.h"
#include "runs/run_recorder.h"
#include "state/minigame_count.h"
#include "state/run_observer.h"

namespace sk {

// What the page learns of a game played in it, beside the storage's services (`storage`):
// - the score file's text as a quit would save it at this moment, whenever the best scores change
//   (a new best, r), so that the page stores it when it is hidden or closed without calling into
//   the game, which is halted then;
// - the run's key recording, as a key script;
// - the run itself, in the run format, as it is written (the page keeps it in its storage), and
//   each round as it ends, with whether it set a best (the page then offers to send the run) and
//   the summaries of the rounds so far (which the page keeps beside the run, so that a run the
//   page's close cuts short still says what its rounds did);
// - the screen at the machine times the page asks for at the start (its browser tests compare
//   them with the native program's screenshots of the recorded keys).
class PageRun final : public RunObserver, public ForwardingServices {
  public:
    PageRun(SessionServices& storage, std::string scoreFile);

    void gameBegan(bool soundOn, const PerMinigame<float>& bestScores) override;
    void roundPlayed(const RoundRecord& round, const RoundPlay& play) override;
    // Writes the run's rounds and end once the game has ended.
    void closeRun(const GameEnd& end);
    // What would end the run's text were the page closed at this moment, as a closed window
    // ends a run: the rounds so far and the machine millisecond now. The page asks between
    // the machine's milliseconds, while the game gives the browser its turn, so the text so far
    // and this ending make a run whose replay stops exactly here. Nothing before a round ended.
    std::string endingIfClosedNow() const;

    void timePassed(const HostView& view) override;
    void record(std::string_view lines) override;

  private:
    // The run's text, handed to the page piece by piece as it is written.
    class PageRunText final : public RunText {
      public:
        void append(std::string_view text) override;
    };

    void handOverScores();

    std::string scoreFile_;
    const PerMinigame<float>* best_ = nullptr;  // the game's own, from its start
    PerMinigame<float> loaded_{};
    PerMinigame<float> handed_{};
    std::vector<std::int64_t> screensAt_;  // machine milliseconds, in order
    std::size_t nextScreen_ = 0;
    MachineTime now_{};  // of the machine's latest millisecond
    PageRunText runText_;
    RunRecorder recorder_;
};

}  // namespace sk
