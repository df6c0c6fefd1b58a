#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/output_file.h"

namespace sk {

// Streams 16-bit mono PCM samples into a WAV file; the header's sizes are fixed on close.
class WavFile {
  public:
    // Opens (creates or empties) the file. Throws std::runtime_error naming the path and reason.
    WavFile(const std::string& path, int sampleRate);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Throws OutputError when the samples cannot be written.
    void append(const std::vector<std::int16_t>& samples);
    // Writes the final header; throws OutputError when the file cannot be completed.
    void close();

  private:
    std::optional<OutputFile> file_;
    int sampleRate_;
    std::uint32_t samplesWritten_ = 0;
};

}  // namespace sk
