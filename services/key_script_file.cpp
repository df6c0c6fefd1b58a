/*
 * Reads the file, then hands its text to parseKeyScript; a failed read is rethrown as
 * KeyScriptError with the reader's own words.
 */
#include "services/key_script_file.h"

#include "services/regular_file.h"

namespace sk {

KeyScript loadKeyScript(const std::string& path) {
    std::string text;
    try {
        text = readRegularFile(path, kLargestKeyScript);
    } catch (const FileReadError& error) {
        throw KeyScriptError("cannot read the key script " + std::string(error.what()));
    }
    return parseKeyScript(text, path);
}

}  // namespace sk
