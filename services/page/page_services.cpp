#include "services/page/page_services.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdlib>

// What the page does for the game (page.js).
// The stored score text (malloc'd), its length at `length`, or null when none is stored.
EM_JS(char*, webStoredScores, (int* length), { return Skordavane.storedScoresCopy(length); });
EM_JS(void, webStoreScores, (const char* text), { Skordavane.storeScores(UTF8ToString(text)); });

namespace sk {

// One score text for the page, whatever the game names it.
std::optional<std::string> PageServices::readScores(const std::string&, std::size_t largest,
                                                    ScoreFolders) {
    int length = 0;
    char* stored = webStoredScores(&length);
    if (!stored) return std::nullopt;
    // Every byte, a NUL too, as a file's.
    std::string text(stored, static_cast<std::size_t>(length));
    std::free(stored);
    if (text.size() > largest) text.resize(largest);
    return text;
}

// The stored text is read and replaced in one turn of the browser: no other page saves between.
void PageServices::updateScores(const std::string& name, std::size_t largest, ScoreFolders folders,
                                const ScoreSession& session) {
    webStoreScores(session.joined(readScores(name, largest, folders), session.changes).c_str());
}

}  // namespace sk
