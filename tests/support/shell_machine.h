#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/session_machine.h"
#include "platform/failure.h"
#include "platform/host/headless/headless_host.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "tests/support/headless_session.h"
#include "tests/support/tone_log.h"

namespace sk::test {

// A headless machine for running one screen of the game on its own: the keys of a key script,
// an optional switch-off time, and every tone the speaker plays.
class ShellMachine {
  public:
    explicit ShellMachine(const std::string& keys, std::optional<std::int64_t> stopAtMs = {},
                          int clockSeconds = 12 * 3600);
    ~ShellMachine();

    // Runs one screen until it returns, or until the machine is switched off (then nothing).
    template <typename ScreenRun>
    auto run(ScreenRun show) -> std::optional<decltype(show(std::declval<Machine&>()))> {
        try {
            return show(machine);
        } catch (const PowerOff&) {
            return std::nullopt;
        }
    }

    // Text of a screen row, trailing spaces removed.
    std::string row(int r) const { return rowText(machine.screen(), r); }

    HeadlessHost host;
    Speaker speaker;
    SessionMachine fileRun;
    Machine& machine = fileRun.machine;
    ToneLog log;
    std::vector<ToneSegment>& tones = log.tones;
};

// A key script typing the named keys one after another: the first at `firstMs`, then one every
// `stepMs` milliseconds.
std::string keysEvery(const std::vector<std::string>& keys, int firstMs, int stepMs);

}  // namespace sk::test
