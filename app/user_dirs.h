#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sk {

// Reads an environment variable; empty when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
// The process's own environment.
Environment processEnvironment();

// Where a player's own files go, as the desktop's base directories say. Nothing is created here.
struct UserDirs {
    std::filesystem::path data;      // $XDG_DATA_HOME/skordavane (~/.local/share/skordavane)
    std::filesystem::path config;    // $XDG_CONFIG_HOME/skordavane (~/.config/skordavane)
    std::filesystem::path pictures;  // the desktop's pictures folder, or else `data`
};
UserDirs userDirs(const Environment& environment);

// The score file when none is named: SPSav.dat in `currentDir` if one is there, so that a
// player's old file keeps working, else SPSav.dat in the data folder, whose folders the first
// save creates.
struct ScorePlace {
    std::string path;
    bool createFolders = false;
};
ScorePlace defaultScorePlace(const std::filesystem::path& currentDir, const UserDirs& dirs);

}  // namespace sk
