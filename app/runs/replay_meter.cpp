#include "app/runs/replay_meter.h"

#include "platform/key_script.h"

namespace sk {

namespace {

using namespace std::chrono_literals;

constexpr WallTime kQuietFor = 3s;
constexpr WallTime kShownEvery = 1s;
// The wall clock is read only this often in machine time: a replay runs thousands of machine
// milliseconds in one of the wall clock's.
constexpr MachineTime kLookEvery = 100 * kMillisecond;

// Machine milliseconds as hours, minutes and seconds: 01:02:03.
std::string hoursMinutesSeconds(std::int64_t ms) {
    return formatClock(static_cast<int>(ms / 1000));
}

}  // namespace

ReplayMeter::ReplayMeter(Host& host, std::int64_t lengthMs, std::ostream& out,
                         std::function<WallTime()> clock)
    : host_(host),
      lengthMs_(lengthMs),
      out_(out),
      clock_(std::move(clock)),
      nextShown_(clock_() + kQuietFor) {}

ReplayMeter::~ReplayMeter() {
    if (!shown_) return;
    show(now_);
    out_ << "\n" << std::flush;
}

void ReplayMeter::timePassed(const HostView& view, std::vector<std::string>& typedKeys) {
    now_ = view.now;
    if (view.now >= nextLook_) {
        nextLook_ = view.now + kLookEvery;
        if (const WallTime wall = clock_(); wall >= nextShown_) {
            nextShown_ = wall + kShownEvery;
            show(view.now);
        }
    }
    host_.timePassed(view, typedKeys);
}

void ReplayMeter::show(MachineTime now) {
    shown_ = true;
    const std::int64_t ms = now / kMillisecond;
    const std::int64_t percent = lengthMs_ > 0 ? ms * 100 / lengthMs_ : 100;
    out_ << "\rskordavane: replayed " << hoursMinutesSeconds(ms) << " of "
         << hoursMinutesSeconds(lengthMs_) << " machine time (" << percent << " %)" << std::flush;
}

}  // namespace sk
