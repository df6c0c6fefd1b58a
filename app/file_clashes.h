#pragma once

#include <optional>
#include <string>

#include "app/options.h"

namespace sk {

// Two options that name one file (the key script, the score file, the recording, the sound,
// each screenshot) would destroy one with the other: returns the message naming both, or
// nothing. A device such as /dev/null may take several outputs. `scoreFile` is the score file
// the run uses, named by --score-file or not.
std::optional<std::string> fileClash(const Options& options, const std::string& scoreFile);

}  // namespace sk
