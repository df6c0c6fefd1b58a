#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host/shared/wall_clock.h"

namespace sk {

// How far a long replay has come, for a terminal: in front of the replay's host, it says
// nothing for the first few seconds of wall time (most replays are over by then), then redraws
// one line on `out` once a second, the machine time replayed of the replay's `lengthMs`. The
// line is ended once the replay is.
class ReplayMeter final : public Host {
  public:
    ReplayMeter(Host& host, std::int64_t lengthMs, std::ostream& out,
                std::function<WallTime()> clock = wallClock);
    ~ReplayMeter() override;
    ReplayMeter(const ReplayMeter&) = delete;
    ReplayMeter& operator=(const ReplayMeter&) = delete;

    void timePassed(const HostView& view, std::vector<std::string>& typedKeys) override;
    void ranAhead() override { host_.ranAhead(); }

  private:
    void show(MachineTime now);

    Host& host_;
    std::int64_t lengthMs_;
    std::ostream& out_;
    std::function<WallTime()> clock_;
    WallTime nextShown_;
    MachineTime nextLook_ = 0;
    MachineTime now_ = 0;
    bool shown_ = false;
};

}  // namespace sk
