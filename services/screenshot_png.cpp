/*
 * Gathers a screen's size, colour indices, pixel aspect and the VGA palette into one call of the
 * indexed PNG writer.
 */
#include "services/screenshot_png.h"

#include "platform/palette.h"
#include "services/png_file.h"

namespace sk {

void writePngScreenshot(const Screen& screen, const std::string& path) {
    const auto& geometry = screen.geometry();
    writeIndexedPng(path, screen.width(), screen.height(), screen.pixels().data(), vgaPalette(),
                    geometry.aspectX, geometry.aspectY);
}

}  // namespace sk
