#include "services/number_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/failure.h"
#include "services/regular_file.h"
#include "services/safe_save.h"

namespace sk {

namespace {

[[noreturn]] void unreadable(const std::string& path, const std::string& reason) {
    throw MachineFailure(path + ": cannot read the score file: " + reason);
}

bool isLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

std::optional<std::string> readNumberFile(const std::string& path, std::size_t largest) {
    FileDescriptor file;
    try {
        file = openRegularFile(path);
    } catch (const FileReadError& error) {
        // No file, or no folder for it yet (a file stands where it must be): a fresh start, and
        // the save at quit says what is in the way.
        if (error.errorNumber() != ENOENT && error.errorNumber() != ENOTDIR)
            unreadable(path, error.reason());
        // A link to nothing is not a fresh start: the save could not go where the link says.
        if (isLink(path)) unreadable(path, "it is a link to a file that does not exist");
        return std::nullopt;
    }
    try {
        std::string text = readUpTo(file, path, largest);
        if (text.size() > largest) text.resize(largest);
        return text;
    } catch (const FileReadError& error) {
        unreadable(path, error.reason());
    }
}

void updateNumberFile(const std::string& path, std::size_t largest,
                      const NumberFileUpdate& update) {
    try {
        saveFile(path, [&](const std::string& target) {
            std::optional<std::string> present;
            try {
                present = readNumberFile(target, largest);
            } catch (const MachineFailure&) {
                // Nothing there that reads: the new text replaces it whole.
            }
            return update(present);
        });
    } catch (const SaveError& error) {
        throw MachineFailure("Cannot save the best scores to " + path + ": " + error.what());
    }
}

}  // namespace sk
