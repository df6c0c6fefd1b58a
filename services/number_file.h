#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace sk {

// The text of a file of numbers (the score file) up to `largest` bytes; nothing when there is no
// file. Throws MachineFailure when it is not a plain file or cannot be read.
std::optional<std::string> readNumberFile(const std::string& path, std::size_t largest);

// Makes the text to save from the file's text at the moment of saving (nothing when there is no
// file, or none that reads).
using NumberFileUpdate = std::function<std::string(const std::optional<std::string>& present)>;

// Replaces the file with the text `update` makes, as saveFile does; the present text is read up
// to `largest` bytes. Throws MachineFailure.
void updateNumberFile(const std::string& path, std::size_t largest, const NumberFileUpdate& update);

}  // namespace sk
