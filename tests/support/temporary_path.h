#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace sk::test {

// A fresh path in a directory of this test process alone, so that tests run side by side never
// share a file.
inline std::string temporaryPath(const std::string& name) {
    static std::atomic<int> counter{0};
    const auto directory =
        std::filesystem::temp_directory_path() /
        ("skordavane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(directory);
    return (directory / name).string();
}

}  // namespace sk::test
