#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"

namespace sk::test {

// Text without its trailing spaces, as a row of the screen is compared.
inline std::string withoutTrailingSpaces(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view()
                                                     : text.substr(0, end + 1));
}

// Text of a screen row, trailing spaces removed.
inline std::string rowText(const Screen& screen, int row) {
    return withoutTrailingSpaces(screen.rowText(row));
}

}  // namespace sk::test
