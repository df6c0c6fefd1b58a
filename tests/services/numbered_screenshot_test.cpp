#include "services/numbered_screenshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sk {
namespace {

namespace fs = std::filesystem;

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

TEST(ScreenshotFile, TakesTheFirstFreeNumberAndWritesAPng) {
    const fs::path dir = freshDirectory("first");
    Screen screen;
    EXPECT_EQ(saveNumberedScreenshot(screen, dir), dir / "skordavane-0001.png");
    EXPECT_EQ(saveNumberedScreenshot(screen, dir), dir / "skordavane-0002.png");
    EXPECT_EQ(contents(dir / "skordavane-0002.png").substr(1, 3), "PNG");
    fs::remove_all(dir);
}

TEST(ScreenshotFile, NeverReplacesAFile) {
    const fs::path dir = freshDirectory("gaps");
    std::ofstream(dir / "skordavane-0001.png") << "mine";
    std::ofstream(dir / "skordavane-0003.png") << "also mine";
    Screen screen;
    EXPECT_EQ(saveNumberedScreenshot(screen, dir), dir / "skordavane-0002.png");
    EXPECT_EQ(saveNumberedScreenshot(screen, dir), dir / "skordavane-0004.png");
    EXPECT_EQ(contents(dir / "skordavane-0001.png"), "mine");
    EXPECT_EQ(contents(dir / "skordavane-0003.png"), "also mine");
    fs::remove_all(dir);
}

TEST(ScreenshotFile, AnUnwritableDirectoryIsAnError) {
    const fs::path missing = freshDirectory("missing") / "no" / "such" / "dir";
    EXPECT_THROW(saveNumberedScreenshot(Screen(), missing), std::runtime_error);
}

}  // namespace
}  // namespace sk
