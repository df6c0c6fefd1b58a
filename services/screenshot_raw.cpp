/*
 * Dumps a screen as one text line and then its pixel bytes, reporting a failure to open, write or
 * close the file with the same exception.
 */
#include "services/screenshot_raw.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace sk {

namespace {

int modeNumber(ScreenMode mode) {
    switch (mode) {
        case ScreenMode::Mode12:
            return 12;
        case ScreenMode::Mode13:
            return 13;
        case ScreenMode::Text:
            break;
    }
    return 0;
}

}  // namespace

void writeRawScreenshot(const Screen& screen, const std::string& path) {
    // Through C's files: a file stream would bring iostreams' locales into the browser's build.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"),
                                                        std::fclose);
    const std::string header = std::to_string(modeNumber(screen.mode())) + ' ' +
                               std::to_string(screen.width()) + ' ' +
                               std::to_string(screen.height()) + '\n';
    const auto& pixels = screen.pixels();
    // The order matters: a file that did not open is null, and the && then keeps fwrite from being
    // called on it.
    const bool written = out &&
                         std::fwrite(header.data(), 1, header.size(), out.get()) == header.size() &&
                         std::fwrite(pixels.data(), 1, pixels.size(), out.get()) == pixels.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts too. release() gives
    // up ownership first, or the file would be closed twice.
    if (!written || std::fclose(out.release()) != 0)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace sk
