#pragma once

#include <string>
#include <string_view>

#include "runs/run_recorder.h"
#include "services/output_file.h"

namespace sk {

// A run written to a file as it goes, every piece through to the system at once, so that a
// kill loses nothing already played. Throws as OutputFile does.
class RunTextFile : public RunText {
  public:
    explicit RunTextFile(const std::string& path) : file_(path) {}
    void append(std::string_view text) override {
        file_.write(text);
        file_.flush();
    }

  private:
    OutputFile file_;
};

}  // namespace sk
