#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/speaker.h"
#include "services/session_plan.h"
#include "shell/program.h"
#include "tests/support/screen_text.h"
#include "tests/support/temporary_path.h"

namespace sk::test {

// How a scenario runs the whole game headless.
struct SessionSetup {
    std::string keys = {};                      // a key script, as in a --keys file
    std::optional<std::int64_t> stopAtMs = {};  // switch off at this machine time
    std::string scoreFile = {};  // path of the score file ("" = a fresh temporary path)
    int clockSeconds = 12 * 3600;
    RunObserver* observer = nullptr;  // hears of the game's start and its rounds
};

// How the session ended.
enum class SessionEnd { Quit, SwitchedOff, Failed };

// What a scenario can look at afterwards.
struct SessionResult {
    SessionEnd end = SessionEnd::Quit;
    std::string failure;             // the failure message, for SessionEnd::Failed
    Screen screen;                   // the screen at the end
    GameState state;                 // the game's state at the end
    std::vector<ToneSegment> tones;  // everything the speaker played
    std::int64_t endMs = 0;          // machine time at the end
    std::string scoreFile;           // the score file's path
};

// A session set up as the program sets up a headless one: the keys of the key script `keys`,
// switched off at `stopAtMs` or a machine minute after the last key; screenshots and sound as the
// test adds them.
SessionPlan headlessPlan(const std::string& keys, std::optional<std::int64_t> stopAtMs,
                         int clockSeconds);

// Runs the program on the headless host from start-up to its end (or the stop time).
SessionResult runHeadless(const SessionSetup& setup);

// Reads a whole file ("" when it does not exist).
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

}  // namespace sk::test
