#pragma once

#include <ctime>
#include <string>

#include "app/play.h"
#include "runs/run_recorder.h"
#include "runs/run_text_file.h"

namespace sk {

// The local date and time now.
std::tm localNow();
// A local date and time as a run's header gives it: 2026-12-25T10:13:46+01:00.
std::string localDateTime(const std::tm& local);

// A run the program writes to a file (--record): the file and its recorder, closed when the game
// ends. Throws std::runtime_error when the file cannot be created.
class RecordedRun {
  public:
    explicit RecordedRun(const std::string& path)
        : file_(path), recorder_(file_, localDateTime(localNow())) {}

    RunRecorder& recorder() { return recorder_; }
    // Writes the rounds and the end the game came to; returns the game's exit code, or 1 for a
    // recording that could not be written.
    int close(const GameEnd& end) {
        recorder_.close(runEndOf(end));
        return end.exitCode == kExitNormal && file_.failed() ? kExitFailure : end.exitCode;
    }

  private:
    RunTextFile file_;
    RunRecorder recorder_;
};

}  // namespace sk
