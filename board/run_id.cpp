/*
 * Derives a run's id from the SHA-256 of its text and checks whether a string has the form of such
 * an id.
 */
#include "board/run_id.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace board {

namespace {
constexpr std::size_t kIdLength = 24;
}

std::string runIdOf(const std::string& runText) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(runText.data(), runText.size(), digest, &size, EVP_sha256(), nullptr)) {
        throw std::runtime_error("cannot compute a run's id");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // Each byte gives two digits, high half first, so 12 bytes fill the 24 characters; 0x0a
    // becomes "0a".
    for (std::size_t i = 0; i < kIdLength / 2; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 15];
    }
    return id;
}

bool isRunId(const std::string& text) {
    return text.size() == kIdLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace board
