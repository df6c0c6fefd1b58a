#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/output_file.h"

namespace sk {

// The most samples a 16-bit mono WAV file holds: its sizes are 32-bit numbers, and the largest
// of them counts all of the file but its first 8 bytes.
inline constexpr std::uint32_t kLargestWavSamples = (0xFFFFFFFFu - 36) / 2;

// Streams 16-bit mono PCM samples into a WAV file; the header's sizes are fixed on close.
class WavFile {
  public:
    // Opens (creates or empties) the file, to hold at most `largestSamples` samples. Throws
    // std::runtime_error naming the path and reason.
    WavFile(const std::string& path, int sampleRate,
            std::uint32_t largestSamples = kLargestWavSamples);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Throws OutputError when the samples cannot be written, and when the file is full: then
    // what fits has been written, and nothing more is. Either way the header is made true for
    // the samples the file holds, if it can be, and the file is closed.
    void append(const std::vector<std::int16_t>& samples);
    // Writes the final header; throws OutputError when the file cannot be completed.
    void close();

  private:
    // A write failed: the header told the samples that reached the file, and the file closed.
    void endAsWritten();

    std::optional<OutputFile> file_;
    std::string path_;
    int sampleRate_;
    std::uint32_t largestSamples_;
    std::uint32_t samplesWritten_ = 0;
};

}  // namespace sk
