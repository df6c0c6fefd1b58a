#pragma once

#include <filesystem>

#include "platform/screen.h"

namespace sk {

// The two pictures of one screenshot.
struct NumberedScreenshot {
    std::filesystem::path exact;        // the screen at its own resolution
    std::filesystem::path fourByThree;  // as a monitor shows it, 4:3 and sharp
};

// Writes the screen as skordavane-NNNN.png in `directory`, the screen pixel for pixel, and
// beside it skordavane-NNNN-4x3.png, the screen 4:3 with square pixels (fourByThree), under
// the first number from 0001 on whose two names are free, never replacing a file: the names are
// claimed by creating the files exclusively. Throws std::runtime_error when no file can be
// created or written.
NumberedScreenshot saveNumberedScreenshot(const Screen& screen,
                                          const std::filesystem::path& directory);

}  // namespace sk
