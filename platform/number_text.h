#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

// A file of numbers (the score file) is read only this far: the numbers are at its start, and
// nothing larger is a score file.
inline constexpr std::size_t kNumberTextLimit = 65536;

// Reads the first `count` numbers of the text of a file of numbers (at most kNumberTextLimit + 1
// bytes of it, to know whether more followed). `name` is the file's name in messages. Throws
// MachineFailure when it holds too few numbers, or something that is not one, where they
// should be.
std::vector<float> numbersInText(std::string_view text, const std::string& name, int count);

// The numbers as the machine writes them: one line, commas between, carriage return and line feed.
std::string numbersLine(const std::vector<float>& numbers);
// A number as it reads back from a numbers line (at most 7 significant digits).
float throughNumbersLine(float number);

// Makes the numbers to save from those a run loaded, those it leaves, and those the file holds
// at the moment of saving (nothing when there is no file, or none that reads). The first two
// come through a numbers line (a save's changes are kept as text), the file's as it holds them.
using NumberMerge = std::function<std::vector<float>(const std::vector<float>& loaded,
                                                     const std::vector<float>& ours,
                                                     const std::optional<std::vector<float>>&)>;

}  // namespace sk
