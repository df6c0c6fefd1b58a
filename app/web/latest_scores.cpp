#include "app/web/latest_scores.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/failure.h"
#include "platform/number_text.h"
#include "shell/score_file.h"

// What the page does for the game (page.js).
EM_JS(void, webLatestScores, (const char* text),
      { Skordavane.keepLatestScores(UTF8ToString(text)); });

namespace sk {

void LatestScores::gameBegan(bool, const PerMinigame<float>& bestScores) {
    best_ = &bestScores;
    loaded_ = handed_ = bestScores;
}

void LatestScores::timePassed(const HostView& view) {
    storage_.timePassed(view);
    if (best_ && *best_ != handed_) handOver();
}

// Merged with what is stored now, as the save at a quit merges.
void LatestScores::handOver() {
    handed_ = *best_;
    std::optional<std::vector<float>> present;
    try {
        if (const auto text = storage_.readScores(scoreFile_, kNumberTextLimit + 1))
            present = numbersInText(*text, scoreFile_, kMinigameCount);
    } catch (const MachineFailure&) {
        // Nothing stored that reads: ours replace it, as at a quit.
    }
    webLatestScores(numbersLine(mergedScores(loaded_, handed_, present)).c_str());
}

}  // namespace sk
