#pragma once

#include <filesystem>

#include "platform/screen.h"

namespace sk {

// Writes the screen as skordavane-NNNN.png in `directory` under the first free number from 0001
// on, never replacing a file: the name is claimed by creating the file exclusively. Returns the
// path written; throws std::runtime_error when no file can be created or written.
std::filesystem::path saveNumberedScreenshot(const Screen& screen,
                                             const std::filesystem::path& directory);

}  // namespace sk
