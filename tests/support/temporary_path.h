#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace sk::test {

// A path in a directory made fresh for it, so that tests run side by side, or one run after
// another, never share a file.
inline std::string temporaryPath(const std::string& name) {
    std::string directory =
        (std::filesystem::temp_directory_path() / "skordavane-test-XXXXXX").string();
    if (!::mkdtemp(directory.data()))
        throw std::runtime_error("cannot make a directory in " + directory);
    return (std::filesystem::path(directory) / name).string();
}

}  // namespace sk::test
