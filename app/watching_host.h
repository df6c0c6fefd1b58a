#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/shared/window_closed.h"
#include "platform/pc_keys.h"

namespace sk {

// The window while a run is watched: it paces and shows the run as it does a game, but the
// player's keys never reach the game; Esc stops watching. The window's own keys (Pause, F9 to
// F12, Alt+Enter) work as ever.
class WatchingHost final : public Host {
  public:
    explicit WatchingHost(Host& window) : window_(window) {}

    void timePassed(const HostView& view, std::vector<std::string>&) override {
        typed_.clear();
        window_.timePassed(view, typed_);
        for (const auto& key : typed_)
            if (key == pc_key::kEscape) throw WindowClosed{};
    }

  private:
    Host& window_;
    std::vector<std::string> typed_;
};

}  // namespace sk
