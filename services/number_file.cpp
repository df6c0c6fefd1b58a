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
// left where they are. This session's own (`ours`, kept before its wait) are left out: they join
// as its changes do.
std::optional<std::string> withKeptChanges(const std::string& target, std::size_t largest,
                                           const ScoreSession& session,
                                           const std::optional<std::string>& ours,
                                           std::vector<std::string>& joined) {
    std::optional<std::string> present;
    try {
        present = readNumberFile(target, largest);
    } catch (const MachineFailure&) {
        // Nothing there that reads: the new text replaces it whole.
    }
    for (const auto& kept : keptBeside(target)) {
        if (kept == ours) continue;
        try {
            present = session.joined(present, readRegularFile(kept, largest));
            joined.push_back(kept);
        } catch (const std::exception&) {
            // Not a run's changes after all: left for the player to look at.
        }
    }
    return present;
}

// This session's changes, kept beside the file before its save waits for another program's, so
// that nothing is lost if the program ends while it waits: where, or why they could not be.
struct KeptAside {
    std::optional<std::string> path;
    std::string failure;

    void keep(const std::string& file, const std::string& changes) {
        try {
            path = keepBeside(file, changes);
        } catch (const SaveError& error) {
            failure = error.what();
        }
    }
    void remove() const {
        if (path) ::unlink(path->c_str());
    }
};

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
    KeptAside aside;
    SaveDone done;
    try {
        done = saveFile(
            path,
            [&](const std::string& target) {
                // Kept changes that another program's save took in meanwhile join again as they
                // were: to a table that has them already, they change nothing.
                return session.joined(withKeptChanges(target, largest, session, aside.path, joined),
                                      session.changes);
            },
            [&] {
                for (const auto& kept : joined) ::unlink(kept.c_str());
                aside.remove();
            },
            [&] { aside.keep(path, session.changes); });
    } catch (const LockHeld& held) {
        if (!aside.path) {
            throw MachineFailure("Cannot save the best scores to " + path + ": " + held.what() +
                                 ", and " + aside.failure);
        }
        throw MachineFailure(std::string(held.what()) + "; the best scores are kept in " +
                             *aside.path + " and join the score file at the next save");
    } catch (const SaveError& error) {
        // Refused for a reason of its own (a file marked read-only): the file is left as it is,
        // and nothing is kept for later.
        aside.remove();
        throw MachineFailure("Cannot save the best scores to " + path + ": " + error.what());
    }
    if (done.folderNotSynced) {
        complain("the best scores are saved to " + path +
                 ", but the folder could not be synced: " + *done.folderNotSynced);
    }
}

}  // namespace sk
