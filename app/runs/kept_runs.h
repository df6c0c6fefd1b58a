#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/play.h"
#include "runs/run_recorder.h"
#include "services/output_file.h"

namespace sk {

// Of the runs the window keeps, all that set a best score stay, and this many others, the newest.
inline constexpr std::size_t kOtherRunsKept = 50;

// A kept run's file name from the local date and time it began, with a number after a second
// game of the same second: 2026-12-25T10-13-46.keys, 2026-12-25T10-13-46-2.keys.
std::string keptRunName(const std::tm& local, int sameSecond = 1);

// Removes from `folder` the runs no longer kept, and returns their names. Of the game's own
// finished runs (plain files of one link, named as kept runs, that begin with the run format's
// line), every one that set a best score stays, and the newest kOtherRunsKept others. A run a game
// is still writing (it holds the file's lock) is neither removed nor counted among the others,
// nor is one that cannot be read; a name goes only while it still means the file looked at.
std::vector<std::string> pruneRuns(const std::filesystem::path& folder);

// A run kept in the runs folder as the game goes. Keeping it costs the game nothing: a folder or
// file that cannot be written is told once on standard error, and the game plays on.
class KeptRunText : public RunText {
  public:
    // Creates the folder and a file of its own there, never one that is there already, and
    // holds its lock until it is closed: a game's pruning leaves a run being written alone.
    KeptRunText(const std::filesystem::path& folder, const std::tm& local);

    void append(std::string_view text) override;
    // The file written, while it can be.
    std::optional<std::string> path() const;
    // Closes the file, and with it the lock: the run is finished.
    void close() { file_.reset(); }

  private:
    void giveUp(const std::string& reason);

    std::optional<OutputFile> file_;
};

// A game of the window kept as a run in `folder`, begun now, and the folder tidied when it
// ends.
class KeptRun {
  public:
    KeptRun(std::filesystem::path folder, const std::tm& local);

    RunRecorder& recorder() { return recorder_; }
    // Writes the rounds and the end, closes the run, then removes the runs no longer kept.
    void close(const GameEnd& end);

  private:
    std::filesystem::path folder_;
    KeptRunText text_;
    RunRecorder recorder_;
};

}  // namespace sk
