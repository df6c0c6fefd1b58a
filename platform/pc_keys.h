#pragma once

#include <string_view>

namespace sk {

// The keys as a PC's keyboard hands them to the game: one character, or for the extended keys
// (the arrows) character 0 followed by the key's scan code.
namespace pc_key {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kSpace = " ";
inline constexpr std::string_view kBackspace = "\b";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kUp{"\0H", 2};
inline constexpr std::string_view kDown{"\0P", 2};
inline constexpr std::string_view kLeft{"\0K", 2};
inline constexpr std::string_view kRight{"\0M", 2};
}  // namespace pc_key

}  // namespace sk
