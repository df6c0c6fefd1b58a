/*
 * Writes 16-bit mono samples to a WAV file as they arrive. The constructor opens the file and
 * writes a header for zero samples to hold the place, append() adds data behind it and counts the
 * samples, and close() goes back to write the header again with the final count.
 */
#include "platform/wav_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sk {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint16_t kBytesPerSample = 2;

// Shifting gives the lowest byte first whatever the host's own byte order.
void putLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The canonical 44-byte header for 16-bit mono PCM holding `samples` samples.
std::array<std::uint8_t, kHeaderBytes> header(int sampleRate, std::uint32_t samples) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    const std::uint32_t dataBytes = samples * kBytesPerSample;
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 plus the data.
    putLe(&h[4], kHeaderBytes - 8 + dataBytes, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putLe(&h[16], 16, 4);  // fmt chunk size
    putLe(&h[20], 1, 2);   // PCM
    putLe(&h[22], 1, 2);   // mono
    putLe(&h[24], static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes per second; the next field is the bytes of one sample of all channels, here one.
    putLe(&h[28], static_cast<std::uint32_t>(sampleRate) * kBytesPerSample, 4);
    putLe(&h[32], kBytesPerSample, 2);
    putLe(&h[34], 16, 2);  // bits per sample
    std::memcpy(&h[36], "data", 4);
    putLe(&h[40], dataBytes, 4);
    return h;
}

}  // namespace

WavFile::WavFile(const std::string& path, int sampleRate) : path_(path), sampleRate_(sampleRate) {
    file_ = std::fopen(path.c_str(), "wb");
    const auto h = header(sampleRate_, 0);
    if (!file_ || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
        // Saved first, because fclose may change errno.
        const int error = errno;
        if (file_) std::fclose(file_);
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
    }
}

WavFile::~WavFile() {
    try {
        close();
    } catch (const std::runtime_error&) {
        // A destructor must not throw: a file that cannot be completed is left as it is.
    }
}

void WavFile::append(const std::vector<std::int16_t>& samples) {
    if (!file_ || samples.empty()) return;
    std::vector<std::uint8_t> bytes(samples.size() * kBytesPerSample);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        putLe(&bytes[i * kBytesPerSample], static_cast<std::uint16_t>(samples[i]), kBytesPerSample);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    samplesWritten_ += static_cast<std::uint32_t>(samples.size());
}

void WavFile::close() {
    if (!file_) return;
    std::FILE* file = file_;
    // Cleared before anything can fail, so that a later close(), such as the destructor's after a
    // throw, does nothing.
    file_ = nullptr;
    const auto h = header(sampleRate_, samplesWritten_);
    // A failed sample write leaves the stream's error flag set; report it here.
    errno = EIO;
    bool ok = !std::ferror(file) && std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0 &&
              std::fwrite(h.data(), 1, h.size(), file) == h.size();
    int error = errno;
    // The stream is closed even after a failure, but its own error counts only when nothing failed
    // before.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(error));
}

}  // namespace sk
