#pragma once

#include <string>
#include <vector>

#include "platform/machine_time.h"
#include "platform/pass_memo.h"
#include "platform/screen.h"

namespace sk {

// What the machine shows a host each time its time moves on.
class HostView {
  public:
    HostView(MachineTime now, const Screen& screen, PassMemo& memo, bool keyQueueEmpty)
        : now(now), keyQueueEmpty(keyQueueEmpty), screen_(screen), memo_(memo) {}

    // The screen as it is at `now`. Only a host that shows it asks: drawing held back until
    // someone looks (pass_memo.h) is painted first.
    const Screen& screen() const {
        memo_.paintHeldBack();
        return screen_;
    }
    // The screen as drawn so far, without the drawing held back (which only repeats what is
    // there): enough to see whether anything was drawn, never to show.
    const Screen& drawn() const { return screen_; }

    MachineTime now;
    bool keyQueueEmpty;

  private:
    const Screen& screen_;
    PassMemo& memo_;
};

// Where the machine runs: a window with sound, or nothing at all (tests, replays, benchmarks).
class Host {
  public:
    virtual ~Host() = default;

    // Machine time has reached view.now. A window paces machine time to wall time here, shows
    // the screen and pumps its events; it appends the keys typed since the last call. It may
    // throw to end the run: PowerOff, or what its program catches (a closed window).
    virtual void timePassed(const HostView& view, std::vector<std::string>& typedKeys) = 0;
    // The machine ran on without this host (a round skipped while watching): the next call
    // starts the pace in step and leaves the skipped sound unheard, as if nothing was missed.
    virtual void ranAhead() {}
};

}  // namespace sk
