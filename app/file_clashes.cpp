#include "app/file_clashes.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace sk {

namespace {

// A file the command line names, and which option names it.
struct NamedFile {
    std::string option;
    std::string path;
};

// What makes two paths one file: the same file on disk, or, for a file still to be made (or a
// link to nothing), the same place once links and dots are resolved.
struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string place;
    bool shareable = false;
};

// Where a path that is not there (yet) would be made: every link on the way followed, as far as
// links lead, then dots and the links of the folders resolved. A link to nothing is the file it
// names, which opening it for writing would create.
std::string placeOf(const std::string& path) {
    std::filesystem::path place = std::filesystem::absolute(path);
    std::error_code error;
    // As many links as the system itself follows.
    constexpr int kMostLinks = 40;
    for (int i = 0; i < kMostLinks && std::filesystem::is_symlink(place, error); ++i) {
        const std::filesystem::path target = std::filesystem::read_symlink(place, error);
        if (error) break;
        place = target.is_absolute() ? target : place.parent_path() / target;
        place = std::filesystem::weakly_canonical(place.parent_path(), error) / place.filename();
        if (error) break;
    }
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(place, error);
    return error ? place.lexically_normal().string() : resolved.string();
}

Identity identify(const std::string& path) {
    Identity identity;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        identity.exists = true;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.shareable = S_ISCHR(status.st_mode);
        return identity;
    }
    identity.place = placeOf(path);
    return identity;
}

bool same(const Identity& a, const Identity& b) {
    if (a.exists != b.exists) return false;
    if (a.exists) return !a.shareable && a.device == b.device && a.inode == b.inode;
    return a.place == b.place;
}

std::vector<NamedFile> namedFiles(const Options& options, const std::string& scoreFile,
                                  const std::optional<std::string>& settingsFile) {
    std::vector<NamedFile> files;
    if (options.keysPath) files.push_back({"--keys", *options.keysPath});
    if (options.watchPath) files.push_back({"--watch", *options.watchPath});
    files.push_back({"--score-file", scoreFile});
    if (settingsFile) files.push_back({"the settings file", *settingsFile});
    if (options.recordPath) files.push_back({"--record", *options.recordPath});
    if (options.audioOutPath) files.push_back({"--audio-out", *options.audioOutPath});
    for (const auto& shot : options.screenshots) files.push_back({"--screenshot", shot.path});
    return files;
}

}  // namespace

std::optional<std::string> fileClash(const Options& options, const std::string& scoreFile,
                                     const std::optional<std::string>& settingsFile) {
    const std::vector<NamedFile> files = namedFiles(options, scoreFile, settingsFile);
    std::vector<Identity> identities;
    for (const auto& file : files) identities.push_back(identify(file.path));
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (!same(identities[i], identities[j])) continue;
            return files[j].option + " and " + files[i].option + " name the same file (" +
                   files[i].path + "); one would destroy the other";
        }
    }
    return std::nullopt;
}

}  // namespace sk
