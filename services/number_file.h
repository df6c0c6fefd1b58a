#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sk {

// Reads the first `count` numbers of a file of numbers (the score file); nothing when there is
// no file. Throws MachineFailure when it is not a plain file, cannot be read, holds too few
// numbers or something that is not one.
std::optional<std::vector<float>> readNumberFile(const std::string& path, int count);

// The numbers as the machine writes them: one line, commas between, carriage return and line feed.
std::string numbersLine(const std::vector<float>& numbers);

// Makes the numbers to save from those the file holds at the moment of saving (nothing when there
// is no file, or none that reads).
using NumberMerge = std::function<std::vector<float>(const std::optional<std::vector<float>>&)>;

// Replaces the file with the numbers `merge` makes, as saveFile does. Throws MachineFailure.
void updateNumberFile(const std::string& path, int count, const NumberMerge& merge);

}  // namespace sk
