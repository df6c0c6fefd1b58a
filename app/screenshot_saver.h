#pragma once

#include <filesystem>
#include <functional>

#include "platform/screen.h"

namespace sk {

// What F12 does in the window: the screen kept as numbered pictures in `folder` (made when
// first needed), the names said on standard error, and a picture that cannot be written told
// there too, without stopping the game.
std::function<void(const Screen&)> screenshotSaver(std::filesystem::path folder);

}  // namespace sk
