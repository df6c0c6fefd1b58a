#pragma once

#include <string>

#include "platform/screen.h"

namespace sk {

// Writes the bare framebuffer, for where no PNG writer is at hand (the browser's test mode
// reads it back): a line "MODE WIDTH HEIGHT" (mode 0 for the text screen), then one colour index
// a pixel, row by row. Throws std::runtime_error on failure.
void writeRawScreenshot(const Screen& screen, const std::string& path);

}  // namespace sk
