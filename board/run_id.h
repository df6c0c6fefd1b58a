#pragma once

#include <string>

namespace board {

// A run's id: taken from its text (the first 96 bits of its SHA-256 in hexadecimal), so that
// the same run sent twice is the same run. Never a path: only these 24 characters are ids.
std::string runIdOf(const std::string& runText);
bool isRunId(const std::string& text);

}  // namespace board
