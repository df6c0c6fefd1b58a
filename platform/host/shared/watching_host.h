#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/shared/window_closed.h"
#include "platform/pc_keys.h"

namespace sk {

// The window while a run is watched: it paces and shows the run as it does a game, but the
// player's keys never reach the game; Esc stops watching and Right skips to the next round. The
// window's own keys (Pause, and Space as Pause while watching; F9 to F12, Alt+Enter) work as
// ever. Until round `fromRound` begins, and after Right until the next round begins
// (`roundsBegun` follows the replay), the window is not called at all: machine time runs unpaced
// and nothing is shown, and the window's pace starts in step at that round's first look. Right in
// the last round so runs the rest of the run unshown, and the watch ends at once.
class WatchingHost final : public Host {
  public:
    WatchingHost(Host& window, const int& roundsBegun, int fromRound)
        : window_(window), roundsBegun_(roundsBegun), shownFrom_(fromRound > 1 ? fromRound : 0) {}

    void timePassed(const HostView& view, std::vector<std::string>&) override {
        if (roundsBegun_ < shownFrom_) {
            skipping_ = true;
            return;
        }
        if (skipping_) window_.ranAhead();
        skipping_ = false;
        typed_.clear();
        // The held key repeats at its own pace: it never reaches the game, so the keys of the
        // run waiting in the game's queue (a round that reads none for a while) hold it back
        // from nothing.
        HostView shown = view;
        shown.keyQueueEmpty = true;
        window_.timePassed(shown, typed_);
        for (const auto& key : typed_) {
            if (key == pc_key::kEscape) throw WindowClosed{};
            if (key == pc_key::kRight) shownFrom_ = roundsBegun_ + 1;
        }
    }

  private:
    Host& window_;
    const int& roundsBegun_;
    int shownFrom_;  // the round whose start the window shows first (0: the run's start)
    bool skipping_ = false;
    std::vector<std::string> typed_;
};

}  // namespace sk
