#pragma once

#include <optional>
#include <string>

namespace board {

// A name as the board shows it: 1 to 16 characters of letters, digits, punctuation and spaces
// (Unicode L, N, P and Zs) once the spaces around it are trimmed.
struct NameCheck {
    std::optional<std::string> name;  // the trimmed name, when it is one
    std::string problem;              // why not, otherwise
};

NameCheck checkPlayerName(const std::string& utf8);

}  // namespace board
