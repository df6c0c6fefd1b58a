#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

// SHA-256 (FIPS 180-4), for fingerprints that anyone can compute again from their text with any
// tool: the game links no cryptography library.
class Sha256 {
  public:
    Sha256();
    void add(std::string_view bytes);
    // The digest in lowercase hexadecimal, 64 digits; the hash takes nothing more after it.
    std::string hexDigest();

  private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t filled_ = 0;
    std::uint64_t length_ = 0;  // bytes added
};

// The SHA-256 of `bytes` in lowercase hexadecimal.
std::string sha256Hex(std::string_view bytes);

}  // namespace sk
