/*
 * Passes a game on to the page while it is being played. The game's callbacks go through a run
 * recorder, whose text reaches JavaScript piece by piece, while each passing of machine time
 * delivers the screens that are due and any changed best scores. The machine time kept there also
 * dates the ending the page may ask for between callbacks. Scores are compared only after the game
 * has begun.
 */
#include "app/page/page_run.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>

#include "app/runs/run_recording.h"
#include "platform/failure.h"
#include "platform/number_text.h"
#include "shell/score_file.h"

// What the page does for the game (page.js).
EM_JS(void, webLatestScores, (const char* text),
      { Skordavane.keepLatestScores(UTF8ToString(text)); });
EM_JS(void, webRecorded, (const char* lines), { Skordavane.recorded(UTF8ToString(lines)); });
EM_JS(void, webRunWritten, (const char* text), { Skordavane.runWritten(UTF8ToString(text)); });
EM_JS(void, webRunClosed, (), { Skordavane.runClosed(); });
EM_JS(void, webRoundPlayed, (int newBest, const char* summaries),
      { Skordavane.roundPlayed(!!newBest, UTF8ToString(summaries)); });
// How many machine times the page wants the screen at; they go to `times`, up to `room`.
EM_JS(int, webScreensWanted, (double* times, int room), {
    const wanted = Skordavane.screensWanted();
    for (let i = 0; i < Math.min(room, wanted.length); ++i) HEAPF64[(times >> 3) + i] = wanted[i];
    return wanted.length;
});
// `slice` copies one byte per pixel out of the heap, so the page's picture stays as it was when
// the game draws on.
EM_JS(void, webScreenAt, (double ms, int mode, int width, int height, const std::uint8_t* pixels), {
    Skordavane.screenAt(ms, mode, width, height, HEAPU8.slice(pixels, pixels + width * height));
});

namespace sk {

namespace {

int modeNumber(ScreenMode mode) {
    return mode == ScreenMode::Mode12 ? 12 : mode == ScreenMode::Mode13 ? 13 : 0;
}

}  // namespace

PageRun::PageRun(SessionServices& storage, std::string scoreFile)
    : ForwardingServices(storage),
      scoreFile_(std::move(scoreFile)),
      recorder_(runText_, localDateTime(localNow())) {
    // Asked twice: with no room nothing is written through the null pointer and only the count
    // comes back, which sizes the buffer for the second call.
    std::vector<double> wanted(static_cast<std::size_t>(webScreensWanted(nullptr, 0)));
    webScreensWanted(wanted.data(), static_cast<int>(wanted.size()));
    for (const double ms : wanted) screensAt_.push_back(static_cast<std::int64_t>(ms));
    // timePassed walks the times with a single index, so they must ascend.
    std::sort(screensAt_.begin(), screensAt_.end());
}

void PageRun::gameBegan(bool soundOn, const PerMinigame<float>& bestScores) {
    recorder_.gameBegan(soundOn, bestScores);
    // A pointer, not a copy: later changes show through it, so the game's scores must outlive the
    // calls to timePassed.
    best_ = &bestScores;
    loaded_ = handed_ = bestScores;
}

void PageRun::roundPlayed(const RoundRecord& round, const RoundPlay& play) {
    recorder_.roundPlayed(round, play);
    webRoundPlayed(round.newBest ? 1 : 0, recorder_.closingText(std::nullopt).c_str());
}

void PageRun::timePassed(const HostView& view) {
    now_ = view.now;
    ForwardingServices::timePassed(view);
    // Several times can fall due at once: with 10, 10 and 25 wanted and the machine at 12 ms, two
    // screens go out, both marked 10, and 25 waits.
    while (nextScreen_ < screensAt_.size() && screensAt_[nextScreen_] * kMillisecond <= view.now) {
        const Screen& screen = view.screen();
        webScreenAt(static_cast<double>(screensAt_[nextScreen_++]), modeNumber(screen.mode()),
                    screen.width(), screen.height(), screen.pixels().data());
    }
    if (best_ && *best_ != handed_) handOverScores();
}

void PageRun::record(std::string_view lines) {
    recorder_.record(lines);
    // A view need not end in a zero byte, which UTF8ToString looks for, hence the copy.
    webRecorded(std::string(lines).c_str());
}

void PageRun::closeRun(const GameEnd& end) {
    recorder_.close(runEndOf(end));
    webRunClosed();
}

std::string PageRun::endingIfClosedNow() const {
    if (recorder_.rounds().empty()) return "";
    return recorder_.closingText(RunEnd{RunEnding::Closed, now_ / kMillisecond});
}

void PageRun::PageRunText::append(std::string_view text) {
    webRunWritten(std::string(text).c_str());
}

// Merged with what is stored now, as the save at a quit merges.
void PageRun::handOverScores() {
    // Noted first, so that the next timePassed finds no difference and does not hand over the same
    // scores again.
    handed_ = *best_;
    std::optional<std::vector<float>> present;
    try {
        if (const auto text =
                inner().readScores(scoreFile_, kNumberTextLimit + 1, ScoreFolders::MustExist))
            present = numbersInText(*text, scoreFile_, kMinigameCount);
    } catch (const MachineFailure&) {
        // Nothing stored that reads: ours replace it, as at a quit.
    }
    webLatestScores(numbersLine(mergedScores(loaded_, handed_, present)).c_str());
}

}  // namespace sk
