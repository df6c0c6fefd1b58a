// Writes shared_limits.js: the limits and counts that the page and the board page share with the
// game, taken from the game's own headers, so that their scripts keep no copies of them.
// Usage: write_shared_limits OUTPUT
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "games/minigames.h"
#include "platform/key_script.h"
#include "platform/number_text.h"
#include "platform/tone_synth.h"
#include "state/minigame_count.h"

namespace {

// The minigames' titles as the menu lists them, read at compile time only: the frame routines
// beside them in the table are never linked into this program.
constexpr auto kTitles = [] {
    std::array<std::string_view, sk::kMinigameCount> titles{};
    for (int n = 1; n <= sk::kMinigameCount; ++n) titles[n - 1] = sk::kMinigames[n].title;
    return titles;
}();

// Written between double quotes as they are: no title holds what a script's string escapes.
constexpr bool needsNoEscape(std::string_view text) {
    return std::ranges::none_of(
        text, [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}
static_assert(std::ranges::all_of(kTitles, needsNoEscape));

// One value of GameLimits: its name, the comment above it and its value as script text.
struct SharedValue {
    std::string_view name;
    std::string_view comment;
    std::string text;
};

std::string titlesArray() {
    std::string list;
    for (const std::string_view title : kTitles)
        list += (list.empty() ? "\"" : ", \"") + std::string(title) + "\"";
    return "Object.freeze([" + list + "])";
}

std::string sharedLimitsScript() {
    const std::array<SharedValue, 6> values{{
        {"largestRun", "The largest run file the game reads, as a key script, in bytes.",
         std::to_string(sk::kLargestKeyScript)},
        {"scoreReadLimit", "The game reads this many bytes of a score file at most.",
         std::to_string(sk::kNumberTextLimit)},
        {"sampleRate", "The game's sound, in samples a second.",
         std::to_string(sk::ToneSynth::kSampleRate)},
        {"minigameCount", "How many minigames the menu lists.", std::to_string(sk::kMinigameCount)},
        {"levelCount", "Each minigame is played at level 1 to this.",
         std::to_string(sk::kLevelCount)},
        {"minigameTitles", "The minigames' titles as the menu lists them, minigame 1 first.",
         titlesArray()},
    }};
    std::string script =
        "// Made by the build from the game's headers (cmake/programs/write_shared_limits.cpp).\n"
        "'use strict';\n\nconst GameLimits = Object.freeze({\n";
    for (const auto& [name, comment, text] : values)
        script += "  // " + std::string(comment) + "\n  " + std::string(name) + ": " + text + ",\n";
    return script + "});\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_shared_limits OUTPUT\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << sharedLimitsScript();
    out.close();
    if (!out) {
        std::fprintf(stderr, "write_shared_limits: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
