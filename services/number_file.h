#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/session_services.h"

namespace sk {

// The text of a file of numbers (the score file) up to `largest` bytes; nothing when there is no
// file. Throws MachineFailure when it is not a plain file or cannot be read.
std::optional<std::string> readNumberFile(const std::string& path, std::size_t largest);

// Throws MachineFailure when the folder of `path` is not there (or is not a folder): a file
// named there could never be saved, and that is said at the load, before a session is played
// for nothing.
void requireFolderOf(const std::string& path);

// Makes the missing folders of `path`, as a player's first quit makes the per-user folder the
// scores live in. Throws MachineFailure when one cannot be made.
void createFoldersOf(const std::string& path);

// Replaces the file with the text `session` makes of the file's text at the moment of saving
// (read up to `largest` bytes), as saveFile does. The changes of runs that could not have the
// folder's lock, kept beside the file, join it first, and go once the new file is in place. A
// run that must wait for the lock keeps its own there before it waits, so that nothing is lost
// if the program ends meanwhile; one that waited in vain (or was asked to stop while it waited)
// leaves them there and says so (MachineFailure). A folder that cannot be synced after the
// rename is a warning on standard error. Throws MachineFailure.
void updateNumberFile(const std::string& path, std::size_t largest, const ScoreSession& session);

}  // namespace sk
