#pragma once

#include <cstdint>
#include <string>

#include "tests/support/headless_session.h"

namespace sk::test {

// Sound refused, the speed measured and the title left: by 3.5 s the menu is up, with the
// pointer on minigame 1 at level 1.
inline constexpr const char* kToTheMenu = "100 n\n+50 Enter\n3000 Enter\n";

// A score file holding `bests` (eight comma-separated numbers), in a fresh directory.
inline std::string scoreFileWith(const std::string& bests) {
    const std::string path = temporaryPath("SPSav.dat");
    writeFile(path, bests + "\r\n");
    return path;
}

// Runs the whole game headless to the menu, then types `keys` (times from 3.5 s on) and switches
// the machine off at `stopAtMs`.
inline SessionResult playFromMenu(const std::string& keys, const std::string& scoreFile,
                                  std::int64_t stopAtMs) {
    return runHeadless(
        {.keys = std::string(kToTheMenu) + keys, .stopAtMs = stopAtMs, .scoreFile = scoreFile});
}

}  // namespace sk::test
