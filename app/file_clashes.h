#pragma once

#include <optional>
#include <string>

#include "app/options.h"

namespace sk {

// Two files of a run that are one (the key script, the score file, the settings file, the
// recording, the sound, each screenshot) would destroy one with the other: returns the message
// naming both, or nothing. Links are followed, those that lead to nothing too, to the file
// they would make. A device such as /dev/null may take several outputs. `scoreFile` is the
// score file the run uses, named by --score-file or not; `settingsFile` the settings file when
// the run uses one (a window's run).
std::optional<std::string> fileClash(const Options& options, const std::string& scoreFile,
                                     const std::optional<std::string>& settingsFile);

}  // namespace sk
