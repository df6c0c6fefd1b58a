#pragma once

#include <string>

#include "platform/screen.h"

namespace sk {

// Writes the screen at its own resolution as an indexed PNG with the VGA palette and the
// screen's pixel aspect. Throws std::runtime_error naming the path and the reason.
void writePngScreenshot(const Screen& screen, const std::string& path);

}  // namespace sk
