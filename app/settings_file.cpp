/*
 * Loads the player's settings from disk and writes back what a run changed. Loading and saving
 * share one reader, which turns a failed read into flags and a problem text instead of an
 * exception, so that loading can fall back to defaults while saving can refuse to overwrite. The
 * save does its reading and merging inside the callback it gives to saveFile, which returns the
 * new text, or nothing when no write is needed.
 */
#include "app/settings_file.h"

#include <cerrno>
#include <optional>
#include <stdexcept>

#include "services/regular_file.h"
#include "services/safe_save.h"

namespace sk {

namespace {

// A settings file and the text it holds.
struct SettingsText {
    SettingsRead read;
    std::string text;
};

SettingsText settingsAt(const std::filesystem::path& path) {
    try {
        std::string text = readRegularFile(path.string(), kLargestSettingsFile);
        // Braces evaluate left to right, so the text is parsed before it is moved from; the order
        // must stay.
        return {parseSettings(text), std::move(text)};
    } catch (const FileReadError& error) {
        // `found` stays false here and no problem is told; that makes the save write a file even
        // when the run changed nothing.
        if (error.errorNumber() == ENOENT) return {};
        SettingsRead read;
        read.found = true;
        read.unreadable = true;
        read.problems.push_back("cannot read it: " + error.reason() +
                                "; the defaults are used, and the file is left as it is");
        return {read, {}};
    }
}

}  // namespace

SettingsRead readSettingsFile(const std::filesystem::path& path) {
    return settingsAt(path).read;
}

std::vector<std::string> saveSettingsFile(const std::filesystem::path& path,
                                          const Settings& atStart, const Settings& atEnd) {
    auto fail = [&](const std::string& reason) {
        throw std::runtime_error("cannot write the settings to " + path.string() + ": " + reason);
    };
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) fail(error.message());
    std::vector<std::string> told;
    try {
        const SaveDone done =
            saveFile(path.string(), [&](const std::string& target) -> std::optional<std::string> {
                const SettingsText present = settingsAt(target);
                // An unreadable file carries default settings, and going on would write those over
                // it.
                if (present.read.unreadable) throw SaveError(present.read.problems.front());
                // With volume 100 in the file and 40 from the command line, a run ending at 40
                // keeps 100, and one ending at 70 stores 70.
                const Settings kept = rememberedSettings(present.read.settings, atStart, atEnd);
                if (present.read.found && kept == present.read.settings) return std::nullopt;
                // The copy is made before the new text is returned, so the old lines are kept
                // elsewhere before the rewrite drops them.
                if (!present.read.problems.empty()) {
                    replaceWhileLocked(target + ".bad", present.text);
                    told.push_back(target +
                                   " had lines the game cannot read; its old text is kept in " +
                                   target + ".bad");
                }
                return updatedSettings(present.text, kept);
            });
        if (done.folderNotSynced) {
            told.push_back("the settings are saved to " + path.string() +
                           ", but the folder could not be synced: " + *done.folderNotSynced);
        }
    } catch (const SaveError& refused) {
        fail(refused.what());
    }
    return told;
}

}  // namespace sk
