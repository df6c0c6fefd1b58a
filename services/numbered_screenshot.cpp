#include "services/numbered_screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "services/screenshot_png.h"

namespace sk {

namespace {

// Far more screenshots than anyone takes; the search stops here rather than run forever.
constexpr int kLastNumber = 999'999;

std::filesystem::path numberedName(const std::filesystem::path& directory, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "skordavane-%04d.png", number);
    return directory / name;
}

// Creates the file if no file of that name exists; false when one does.
bool claim(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) return false;
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

std::filesystem::path saveNumberedScreenshot(const Screen& screen,
                                             const std::filesystem::path& directory) {
    for (int number = 1; number <= kLastNumber; ++number) {
        const std::filesystem::path path = numberedName(directory, number);
        if (!claim(path)) continue;
        try {
            writePngScreenshot(screen, path.string());
        } catch (...) {
            std::filesystem::remove(path);  // no half-written file under a claimed name
            throw;
        }
        return path;
    }
    throw std::runtime_error("no free screenshot name left in " + directory.string());
}

}  // namespace sk
