/*
 * Puts a run's text in the order a run file needs and passes it on to a RunText. Lines recorded
 * before gameBegan wait in memory, because the header must come first; writeHeader sends them
 * right behind it, and later lines go straight through. Rounds are only collected until close
 * writes their summaries.
 */
#include "runs/run_recorder.h"

#include <algorithm>

#include "runs/rules_version.h"

namespace sk {

RunRecorder::RunRecorder(RunText& text, std::string played)
    : text_(text), header_(newRunHeader(std::move(played))) {}

void RunRecorder::gameBegan(bool soundOn, const PerMinigame<float>& bestScores) {
    header_.soundOn = soundOn;
    // Slot 0 of `bestScores` is skipped: minigame 1 is at index 1 there, but at index 0 in the
    // header.
    std::copy(bestScores.begin() + 1, bestScores.end(), header_.bestScores.begin());
    writeHeader();
}

void RunRecorder::roundPlayed(const RoundRecord& round, const RoundPlay&) {
    rounds_.push_back(round);
}

void RunRecorder::record(std::string_view lines) {
    if (headerWritten_)
        text_.append(lines);
    else
        recordedBeforeHeader_ += lines;
}

void RunRecorder::close(const std::optional<RunEnd>& end) {
    if (!headerWritten_) writeHeader();
    const std::string tail = closingText(end);
    if (!tail.empty()) text_.append(tail);
}

std::string RunRecorder::closingText(const std::optional<RunEnd>& end) const {
    std::string tail;
    for (std::size_t i = 0; i < rounds_.size(); ++i)
        tail += roundSummaryLine(static_cast<int>(i + 1), rounds_[i]);
    if (end) tail += runEndLine(*end);
    return tail;
}

void RunRecorder::writeHeader() {
    headerWritten_ = true;
    text_.append(runHeaderText(header_) + recordedBeforeHeader_);
    recordedBeforeHeader_.clear();
}

std::string programVersion() {
    return SKORDAVANE_VERSION;
}

RunHeader newRunHeader(std::string played) {
    RunHeader header;
    header.programVersion = programVersion();
    header.rulesVersion = kRulesVersion;
    header.played = std::move(played);
    return header;
}

}  // namespace sk
