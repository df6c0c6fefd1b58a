#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine_time.h"
#include "platform/speaker.h"
#include "platform/tone_synth.h"

namespace sk {

// The speaker through the page's Web Audio: 48 kHz mono from the tone synthesis, queued in
// 10 ms pieces as machine time moves on, so that the sound follows the picture at a fixed, small
// delay. Browsers start sound only after a key or a touch; until then it is left out.
class WebSound {
  public:
    explicit WebSound(Speaker& speaker);
    ~WebSound();
    WebSound(const WebSound&) = delete;
    WebSound& operator=(const WebSound&) = delete;

    // Sends the speaker's sound up to machine time `now` to the page.
    void catchUp(MachineTime now);
    // Holds the page's sound while the machine is halted, so that it goes on where it stopped.
    void setPaused(bool paused);

  private:
    Speaker& speaker_;
    ToneSynth synth_;
    std::vector<std::int16_t> samples_;
};

}  // namespace sk
