#include "services/screenshot_raw.h"

#include <fstream>
#include <stdexcept>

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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << modeNumber(screen.mode()) << ' ' << screen.width() << ' ' << screen.height() << '\n';
    out.write(reinterpret_cast<const char*>(screen.pixels().data()),
              static_cast<std::streamsize>(screen.pixels().size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace sk
