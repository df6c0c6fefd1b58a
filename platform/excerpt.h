#pragma once

#include <string>
#include <string_view>

namespace sk {

// A short, printable excerpt of text from outside for an error message: at most `longest`
// characters, anything unprintable written as \xNN, and "..." when there was more.
std::string excerpt(std::string_view text, std::size_t longest = 40);

}  // namespace sk
