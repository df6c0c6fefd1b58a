/*
 * Writes the screen's colour indices as an indexed PNG, passing the pixel aspect along because
 * some modes have non-square pixels.
 */
#include "platform/palette.h"
#include "platform/png_file.h"
#include "platform/run_outputs.h"

namespace sk {

void writeScreenshot(const Screen& screen, const std::string& path) {
    const auto& geometry = screen.geometry();
    writeIndexedPng(path, screen.width(), screen.height(), screen.pixels().data(), vgaPalette(),
                    geometry.aspectX, geometry.aspectY);
}

}  // namespace sk
