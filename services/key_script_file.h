#pragma once

#include <string>

#include "platform/key_script.h"

namespace sk {

// Reads and parses a key script file: a regular file of at most kLargestKeyScript bytes. Throws
// KeyScriptError naming the file.
KeyScript loadKeyScript(const std::string& path);

}  // namespace sk
