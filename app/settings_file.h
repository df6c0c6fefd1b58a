#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"

namespace sk {

// A settings file is a few hundred bytes; anything larger than this is not one.
inline constexpr std::size_t kLargestSettingsFile = 65536;

// Reads the settings file without waiting on it. One that is not there gives the defaults; one
// that is not a plain file of at most kLargestSettingsFile bytes (a FIFO, a device, a folder, a
// huge file), or cannot be read, gives the defaults and a problem, and is `unreadable`.
SettingsRead readSettingsFile(const std::filesystem::path& path);

// Keeps what a run changed, from `atStart` to `atEnd`, in the file as it is at that moment:
// read again under the save's lock (services/safe_save.h), so that two games ending together
// each keep their own changes, and saved only if that changes the file or there is none yet.
// The player's own lines, comments among them, stay as they are. A file with lines the game
// cannot read is rewritten only then, without those lines, its old text first kept in NAME.bad
// beside it. Creates the file's folders. Returns what the player is to be told (a kept
// copy, a folder not synced). Throws std::runtime_error naming the file and the reason; a file
// that cannot be read is left as it is.
std::vector<std::string> saveSettingsFile(const std::filesystem::path& path,
                                          const Settings& atStart, const Settings& atEnd);

}  // namespace sk
