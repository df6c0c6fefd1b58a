#include "services/number_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/complaint.h"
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

namespace {

// The stored text with the changes other runs kept beside it joined in; `joined` gets the kept
// files that did, for removal once the new file is in place. Kept changes that do not read are
// left where they are.
std::optional<std::string> withKeptChanges(const std::string& target, std::size_t largest,
                                           const ScoreSession& session,
                                           std::vector<std::string>& joined) {
    std::optional<std::string> present;
    try {
        present = readNumberFile(target, largest);
    } catch (const MachineFailure&) {
        // Nothing there that reads: the new text replaces it whole.
    }
    for (const auto& kept : keptBeside(target)) {
        try {
            present = session.joined(present, readRegularFile(kept, largest));
            joined.push_back(kept);
        } catch (const std::exception&) {
            // Not a run's changes after all: left for the player to look at.
        }
    }
    return present;
}

}  // namespace

void requireFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
    const bool there = std::filesystem::exists(folder, error);
    throw MachineFailure("Cannot save the best scores to " + path + ": " +
                         (there ? folder.string() + " is not a folder"
                                : "the folder " + folder.string() + " does not exist"));
}

void createFoldersOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw MachineFailure("Cannot save the best scores to " + path +
                             ": cannot create the folder " + folder.string() + ": " +
                             error.message());
    }
}

void updateNumberFile(const std::string& path, std::size_t largest, const ScoreSession& session) {
    std::vector<std::string> joined;
    SaveDone done;
    try {
        done = saveFile(
            path,
            [&](const std::string& target) {
                return session.joined(withKeptChanges(target, largest, session, joined),
                                      session.changes);
            },
            [&] {
                for (const auto& kept : joined) ::unlink(kept.c_str());
            });
    } catch (const LockHeld& held) {
        std::string kept;
        try {
            kept = keepBeside(path, session.changes);
        } catch (const SaveError& error) {
            throw MachineFailure("Cannot save the best scores to " + path + ": " + held.what() +
                                 ", and " + error.what());
        }
        throw MachineFailure(std::string(held.what()) + "; the best scores are kept in " + kept +
                             " and join the score file at the next save");
    } catch (const SaveError& error) {
        throw MachineFailure("Cannot save the best scores to " + path + ": " + error.what());
    }
    if (done.folderNotSynced) {
        complain("the best scores are saved to " + path +
                 ", but the folder could not be synced: " + *done.folderNotSynced);
    }
}

}  // namespace sk
