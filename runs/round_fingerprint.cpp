/*
 * Lays a round out as labelled lines of text and hashes exactly that text, so equal text gives
 * equal fingerprints.
 */
#include "runs/round_fingerprint.h"

#include "runs/rules_version.h"
#include "runs/run_file.h"
#include "runs/sha256.h"

namespace sk {

namespace {

std::string hex16(std::uint64_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(16, '0');
    // Highest digit first: i = 0 shifts by 60, i = 15 by 0, so 0x1f becomes fourteen zeros, then
    // "1f".
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = kHex[(value >> (60 - 4 * i)) & 0xf];
    return text;
}

}  // namespace

std::string roundFingerprintText(const RoundRecord& round, const RoundPlay& play) {
    // Changing even a space here changes the fingerprints. A score of 0 still gets its score line:
    // the test is for presence, not value.
    return "skordavane round fingerprint 1\nrules " + std::to_string(kRulesVersion) +
           "\nminigame " + std::to_string(round.minigame) + " level " +
           std::to_string(round.level) + "\nrandom " + hex16(play.randomAtSetUp) + "\ncontrols " +
           play.controls + "\nrandom-after " + hex16(play.randomAtEnd) + "\n" +
           (round.score ? "score " + shortestDecimal(*round.score) : "left") + "\n";
}

std::string roundFingerprint(const RoundRecord& round, const RoundPlay& play) {
    return sha256Hex(roundFingerprintText(round, play));
}

}  // namespace sk
