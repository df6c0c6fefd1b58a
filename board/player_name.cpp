/*
 * Turns submitted UTF-8 text into a trimmed name, or into a message saying why it is refused. The
 * bytes are decoded once into code points paired with their byte offsets; the trim and the length
 * limit work on the code points, and the offsets then cut the name out of the original bytes.
 */
#include "board/player_name.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace board {

namespace {

constexpr std::size_t kLongestName = 16;

// The macro gives one bit per category, so one AND tests them all; symbols, controls and combining
// marks fall outside the mask.
bool isNameCharacter(UChar32 c) {
    auto mask = U_GET_GC_MASK(c);
    return (mask & (U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_ZS_MASK)) != 0;
}

bool isSpace(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_ZS_MASK) != 0;
}

}  // namespace

NameCheck checkPlayerName(const std::string& utf8) {
    // Characters with where each starts, so that trimming cuts whole characters.
    std::vector<std::pair<UChar32, std::size_t>> characters;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    auto length = static_cast<std::int32_t>(utf8.size());
    if (utf8.size() > 1024) return {std::nullopt, "the name is longer than 16 characters"};
    for (std::int32_t i = 0; i < length;) {
        std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return {std::nullopt, "the name is not UTF-8 text"};
        if (!isNameCharacter(c)) {
            return {std::nullopt, "the name may have only letters, digits, punctuation and spaces"};
        }
        characters.emplace_back(c, static_cast<std::size_t>(start));
    }
    std::size_t first = 0;
    std::size_t last = characters.size();
    while (first < last && isSpace(characters[first].first)) ++first;
    while (last > first && isSpace(characters[last - 1].first)) --last;
    if (first == last) return {std::nullopt, "the name is empty"};
    if (last - first > kLongestName) return {std::nullopt, "the name is longer than 16 characters"};
    std::size_t begin = characters[first].second;
    // Without trailing spaces no character follows the name, so it ends with the text. For "  Zoë
    // " the cut is bytes 2 to 6.
    std::size_t end = last < characters.size() ? characters[last].second : utf8.size();
    return {utf8.substr(begin, end - begin), ""};
}

}  // namespace board
