#include "services/wav_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace sk {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint16_t kBytesPerSample = 2;

void putLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The canonical 44-byte header for 16-bit mono PCM holding `samples` samples.
std::array<std::uint8_t, kHeaderBytes> header(int sampleRate, std::uint32_t samples) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    const std::uint32_t dataBytes = samples * kBytesPerSample;
    std::memcpy(&h[0], "RIFF", 4);
    putLe(&h[4], kHeaderBytes - 8 + dataBytes, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putLe(&h[16], 16, 4);  // fmt chunk size
    putLe(&h[20], 1, 2);   // PCM
    putLe(&h[22], 1, 2);   // mono
    putLe(&h[24], static_cast<std::uint32_t>(sampleRate), 4);
    putLe(&h[28], static_cast<std::uint32_t>(sampleRate) * kBytesPerSample, 4);
    putLe(&h[32], kBytesPerSample, 2);
    putLe(&h[34], 16, 2);  // bits per sample
    std::memcpy(&h[36], "data", 4);
    putLe(&h[40], dataBytes, 4);
    return h;
}

std::string_view bytesOf(const std::array<std::uint8_t, kHeaderBytes>& h) {
    return {reinterpret_cast<const char*>(h.data()), h.size()};
}

}  // namespace

WavFile::WavFile(const std::string& path, int sampleRate, std::uint32_t largestSamples)
    : path_(path), sampleRate_(sampleRate), largestSamples_(largestSamples) {
    file_.emplace(path);
    file_->write(bytesOf(header(sampleRate_, 0)));
}

WavFile::~WavFile() {
    try {
        close();
    } catch (const OutputError&) {
        // A destructor must not throw: a file that cannot be completed is left as it is.
    }
}

void WavFile::append(const std::vector<std::int16_t>& samples) {
    if (!file_ || samples.empty()) return;
    const std::size_t room = largestSamples_ - samplesWritten_;
    const std::size_t fitting = std::min(samples.size(), room);
    std::string bytes(fitting * kBytesPerSample, '\0');
    for (std::size_t i = 0; i < fitting; ++i) {
        putLe(reinterpret_cast<std::uint8_t*>(&bytes[i * kBytesPerSample]),
              static_cast<std::uint16_t>(samples[i]), kBytesPerSample);
    }
    try {
        file_->write(bytes);
    } catch (const OutputError&) {
        endAsWritten();
        throw;
    }
    samplesWritten_ += static_cast<std::uint32_t>(fitting);
    if (fitting == samples.size()) return;
    // Full: the header is made true, and nothing more goes in.
    close();
    const std::uint64_t milliseconds =
        std::uint64_t{samplesWritten_} * 1000 / static_cast<std::uint64_t>(sampleRate_);
    throw OutputError(path_ +
                      ": the WAV format holds no more; the sound is recorded up to machine time " +
                      std::to_string(milliseconds) + " ms");
}

void WavFile::close() {
    if (!file_) return;
    try {
        file_->flush();
    } catch (const OutputError&) {
        endAsWritten();
        throw;
    }
    // Closed once, whether or not it can be completed.
    struct Done {
        std::optional<OutputFile>& file;
        ~Done() { file.reset(); }
    } done{file_};
    file_->writeAt(0, bytesOf(header(sampleRate_, samplesWritten_)));
    file_->close();
}

void WavFile::endAsWritten() {
    const std::uint64_t written = file_->written();
    const std::uint64_t held =
        written > kHeaderBytes ? (written - kHeaderBytes) / kBytesPerSample : 0;
    samplesWritten_ = static_cast<std::uint32_t>(held);
    try {
        file_->writeAt(0, bytesOf(header(sampleRate_, samplesWritten_)));
    } catch (const OutputError&) {
        // The file stays as far as it was written.
    }
    file_.reset();
}

}  // namespace sk
