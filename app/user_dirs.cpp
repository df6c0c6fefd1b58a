/*
 * Works out where the player's files belong from an environment passed in as a function, so a
 * caller can supply other variables than the process's own. The home folder is settled first,
 * because the fallbacks for the data and config bases and the reading of the pictures folder build
 * on it. The score file's place then depends on those folders and on what the current folder
 * holds.
 */
#include "app/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace sk {

namespace {

constexpr const char* kFolder = "skordavane";
constexpr const char* kScoreFileName = "SPSav.dat";

std::filesystem::path homeFolder(const Environment& environment) {
    // An empty HOME counts as unset; then the user's password entry decides, and without one the
    // root folder.
    if (const auto home = environment("HOME"); home && !home->empty()) return *home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

// A base directory from its variable; one that is unset, empty or relative is to be ignored.
std::filesystem::path baseFolder(const Environment& environment, const std::string& variable,
                                 const std::filesystem::path& fallback) {
    const auto value = environment(variable);
    if (value && !value->empty() && std::filesystem::path(*value).is_absolute()) return *value;
    return fallback;
}

// XDG_PICTURES_DIR from user-dirs.dirs: a line XDG_PICTURES_DIR="$HOME/Pictures" or with an
// absolute path. A folder set to the home folder itself means there is none.
std::optional<std::filesystem::path> picturesFolder(const std::filesystem::path& configBase,
                                                    const std::filesystem::path& home) {
    std::ifstream in(configBase / "user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::optional<std::filesystem::path> found;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        // A line that is the key alone makes the count wrap round to the largest size; substr
        // stops at the line's end, so the value is empty and is skipped below.
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With the home folder /home/player, $HOME/Pictures becomes /home/player/Pictures: the
        // five characters of $HOME are cut off and the rest is appended.
        if (value.rfind("$HOME", 0) == 0)
            value = home.string() + value.substr(5);
        else if (value.empty() || value.front() != '/')
            continue;
        // The loop goes on after a match, so the last usable line wins.
        found = std::filesystem::path(value).lexically_normal();
    }
    // Appending an empty name gives both paths a trailing slash, so /home/player and /home/player/
    // compare equal.
    if (found && (*found / "").lexically_normal() == (home / "").lexically_normal())
        return std::nullopt;
    return found;
}

}  // namespace

Environment processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

UserDirs userDirs(const Environment& environment) {
    const std::filesystem::path home = homeFolder(environment);
    const auto dataBase = baseFolder(environment, "XDG_DATA_HOME", home / ".local" / "share");
    const auto configBase = baseFolder(environment, "XDG_CONFIG_HOME", home / ".config");
    UserDirs dirs;
    dirs.data = dataBase / kFolder;
    dirs.config = configBase / kFolder;
    // The pictures entry is looked up in the config base itself, not in the game's folder below
    // it.
    dirs.pictures = picturesFolder(configBase, home).value_or(dirs.data);
    return dirs;
}

ScorePlace defaultScorePlace(const std::filesystem::path& currentDir, const UserDirs& dirs) {
    std::error_code error;
    const auto here = currentDir / kScoreFileName;
    // The bare name is returned, so it is resolved against the process's working directory when
    // the file is opened.
    if (std::filesystem::exists(here, error)) return {kScoreFileName, false};
    return {(dirs.data / kScoreFileName).string(), true};
}

}  // namespace sk
