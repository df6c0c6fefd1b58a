#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace sk {

// A line to the player on the standard error, after the program's name. Written without
// iostreams, which would bring all their locales into the browser's build.
inline void complain(std::string_view message) {
    const std::string line = "skordavane: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace sk
