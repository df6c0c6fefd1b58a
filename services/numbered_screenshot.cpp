/*
 * Saves a screen as a pair of PNG files under the first number whose two names are both free. A
 * number is claimed by creating both files empty, and only then are the pictures written over
 * them. A taken name moves the search on to the next number, while other errors end it with an
 * exception.
 */
#include "services/numbered_screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/four_by_three.h"
#include "platform/palette.h"
#include "services/png_file.h"
#include "services/screenshot_png.h"

namespace sk {

namespace {

// Far more screenshots than anyone takes; the search stops here rather than run forever.
constexpr int kLastNumber = 999'999;

std::filesystem::path numberedName(const std::filesystem::path& directory, int number,
                                   const char* suffix) {
    // At least four digits: 7 gives 0007 and 12345 stays whole. The longest name, with six digits
    // and -4x3, takes 25 characters and the NUL.
    char name[48];
    std::snprintf(name, sizeof name, "skordavane-%04d%s.png", number, suffix);
    return directory / name;
}

// Creates the file if no file of that name exists; false when one does.
bool claim(const std::filesystem::path& path) {
    // O_EXCL makes the check and the creation one step, so two programs saving at once cannot get
    // the same name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) return false;
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

void writeFourByThree(const Screen& screen, const std::filesystem::path& path) {
    const FourByThreePicture picture = fourByThree(screen);
    writeIndexedPng(path.string(), picture.width, picture.height, picture.pixels.data(),
                    vgaPalette(), 1, 1);
}

// Claims both names of a screenshot, or neither.
bool claimBoth(const NumberedScreenshot& shot) {
    if (!claim(shot.exact)) return false;
    bool both = false;
    try {
        both = claim(shot.fourByThree);
    } catch (...) {
        std::filesystem::remove(shot.exact);
        throw;
    }
    // Only the exact name was free: its empty file goes again, or the skipped number would keep a
    // stray one.
    if (!both) std::filesystem::remove(shot.exact);
    return both;
}

}  // namespace

NumberedScreenshot saveNumberedScreenshot(const Screen& screen,
                                          const std::filesystem::path& directory) {
    for (int number = 1; number <= kLastNumber; ++number) {
        const NumberedScreenshot shot{numberedName(directory, number, ""),
                                      numberedName(directory, number, "-4x3")};
        if (!claimBoth(shot)) continue;
        try {
            writePngScreenshot(screen, shot.exact.string());
            writeFourByThree(screen, shot.fourByThree);
        } catch (...) {
            // No half-written file under a claimed name.
            std::filesystem::remove(shot.exact);
            std::filesystem::remove(shot.fourByThree);
            throw;
        }
        return shot;
    }
    throw std::runtime_error("no free screenshot name left in " + directory.string());
}

}  // namespace sk
