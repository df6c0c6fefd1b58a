#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/shared/window_closed.h"
#include "platform/pc_keys.h"

namespace sk {

// The window while a run is watched: it paces and shows the run as it does a game, but the
// player's keys never reach the game; Esc stops watching. The window's own keys (Pause, and
// Space as Pause while watching; F9 to F12, Alt+Enter) work as ever. Until round `fromRound` begins
// (`roundsBegun` follows the replay) the window is not called at all: machine time runs unpaced and
// nothing is shown, and the window's pacing starts in step at that round's first look.
class WatchingHost final : public Host {
  public:
    WatchingHost(Host& window, const int& roundsBegun, int fromRound)
        : window_(window), roundsBegun_(roundsBegun), fromRound_(fromRound) {}

    void timePassed(const HostView& view, std::vector<std::string>&) override {
        if (roundsBegun_ < fromRound_ - 1) return;
        typed_.clear();
        window_.timePassed(view, typed_);
        for (const auto& key : typed_)
            if (key == pc_key::kEscape) throw WindowClosed{};
    }

  private:
    Host& window_;
    const int& roundsBegun_;
    int fromRound_;
    std::vector<std::string> typed_;
};

}  // namespace sk
