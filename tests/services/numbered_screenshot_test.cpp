/*
 * Saves numbered screenshots into a temporary directory of the test's own and checks their names,
 * their sizes and the files that were there before. Sizes come straight from the PNG header bytes,
 * so no PNG library is needed. The directory is emptied before use and removed at the end of the
 * tests that write into it.
 */
#include "services/numbered_screenshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace sk {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes running at the same time apart, and the name keeps the tests
// of one process apart. Removing first clears what a run with the same id may have left, which
// would shift the numbers.
fs::path freshDirectory(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("sk_screenshot_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The width and height a PNG file's header gives.
std::pair<int, int> pngSize(const fs::path& path) {
    const std::string png = contents(path);
    EXPECT_EQ(png.substr(1, 3), "PNG") << path;
    EXPECT_EQ(png.substr(12, 4), "IHDR") << path;
    const auto number = [&png](std::size_t at) {
        int value = 0;
        // PNG numbers are big-endian: 00 00 01 40 gives 1 * 256 + 64 = 320. Without the cast, a
        // byte above 127, such as the 200 of a height, could turn negative and spoil the value.
        for (std::size_t i = at; i < at + 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png[i]);
        return value;
    };
    // The signature takes 8 bytes, the chunk's length 4 and its type 4, so the width starts at 16
    // and the height at 20.
    return {number(16), number(20)};
}

TEST(ScreenshotFile, WritesTheScreenExactAndFourByThreeUnderTheFirstFreeNumber) {
    const fs::path dir = freshDirectory("first");
    Screen screen;
    screen.setMode(ScreenMode::Mode13);
    const NumberedScreenshot first = saveNumberedScreenshot(screen, dir);
    EXPECT_EQ(first.exact, dir / "skordavane-0001.png");
    EXPECT_EQ(first.fourByThree, dir / "skordavane-0001-4x3.png");
    EXPECT_EQ(pngSize(first.exact), std::make_pair(320, 200));
    EXPECT_EQ(pngSize(first.fourByThree), std::make_pair(1600, 1200));
    EXPECT_EQ(saveNumberedScreenshot(screen, dir).exact, dir / "skordavane-0002.png");
    fs::remove_all(dir);
}

TEST(ScreenshotFile, NeverReplacesAFile) {
    const fs::path dir = freshDirectory("gaps");
    std::ofstream(dir / "skordavane-0001.png") << "mine";
    std::ofstream(dir / "skordavane-0002-4x3.png") << "also mine";
    Screen screen;
    const NumberedScreenshot shot = saveNumberedScreenshot(screen, dir);
    // Number 1 is taken by its exact picture and number 2 by its 4:3 picture alone, so 3 is the
    // first with both names free.
    EXPECT_EQ(shot.exact, dir / "skordavane-0003.png") << "both names of a number must be free";
    EXPECT_EQ(shot.fourByThree, dir / "skordavane-0003-4x3.png");
    EXPECT_EQ(contents(dir / "skordavane-0001.png"), "mine");
    EXPECT_EQ(contents(dir / "skordavane-0002-4x3.png"), "also mine");
    EXPECT_FALSE(fs::exists(dir / "skordavane-0001-4x3.png")) << "no name claimed for nothing";
    EXPECT_FALSE(fs::exists(dir / "skordavane-0002.png"));
    fs::remove_all(dir);
}

TEST(ScreenshotFile, AnUnwritableDirectoryIsAnError) {
    // Only the top directory exists; saving must fail rather than create the levels below it.
    const fs::path missing = freshDirectory("missing") / "no" / "such" / "dir";
    EXPECT_THROW(saveNumberedScreenshot(Screen(), missing), std::runtime_error);
}

}  // namespace
}  // namespace sk
