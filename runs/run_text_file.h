#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runs/run_recorder.h"
#include "services/output_file.h"

namespace sk {

// A run written to a file as it goes, every piece through to the system at once, so that a
// kill loses nothing already played. A file that cannot be written on the way is told once on
// standard error and written no more; the game goes on (failed() says so at the end).
class RunTextFile : public RunText {
  public:
    // Throws std::runtime_error when the file cannot be created.
    explicit RunTextFile(const std::string& path) : file_(std::in_place, path) {}

    void append(std::string_view text) override;
    bool failed() const { return failed_; }

  private:
    std::optional<OutputFile> file_;
    bool failed_ = false;
};

}  // namespace sk
