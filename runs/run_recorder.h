#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runs/run_file.h"
#include "state/run_observer.h"

namespace sk {

// Where a run's text goes as it is written: a file, or the page's storage.
class RunText {
  public:
    virtual ~RunText() = default;
    // Adds text at the end; it must reach its place at once, so that a kill loses nothing.
    virtual void append(std::string_view text) = 0;
};

// Writes a run as the game goes: the header once the game has read its best scores (the
// machine's recording before that, its clock line and the first keys, waits for it), then the
// recording as it comes, and at the end the rounds' summaries and how the run ended.
class RunRecorder : public RunObserver {
  public:
    // `played` is the date and time the run began (RunHeader::played).
    RunRecorder(RunText& text, std::string played);

    void gameBegan(bool soundOn, const PerMinigame<float>& bestScores) override;
    void roundPlayed(const RoundRecord& round, const RoundPlay&) override;
    // Lines of the key script the machine records: the clock line, then each key as it enters
    // the keyboard.
    void record(std::string_view lines);
    // Writes the summaries and the end (none for a run its replay could not end the same way,
    // such as one switched off); a run ended before the game began gets its header first, with
    // no best scores (its replay never reads them).
    void close(const std::optional<RunEnd>& end);
    // What close(end) would write now: the rounds' summaries so far and the end.
    std::string closingText(const std::optional<RunEnd>& end) const;

    const std::vector<RoundRecord>& rounds() const { return rounds_; }

  private:
    void writeHeader();

    RunText& text_;
    RunHeader header_;
    bool headerWritten_ = false;
    std::string recordedBeforeHeader_;
    std::vector<RoundRecord> rounds_;
};

// The program's version, as run headers name it.
std::string programVersion();

// A new run's header fields that do not come from the game: this program's versions and `played`.
RunHeader newRunHeader(std::string played);

}  // namespace sk
