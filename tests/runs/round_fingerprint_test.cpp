// A round's fingerprint: SHA-256 itself, against the standard's examples and the lengths around a
// block's end; the text the fingerprint is taken of, pinned; and what changes it and what not.
#include "runs/round_fingerprint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runs/sha256.h"

namespace sk {
namespace {

// Checks the hash first and then what is built on it: the exact text describing a round, the
// digest of that text, and which changes to a round alter the digest. Known digests are compared
// both for a single call and for a message added in pieces of 1 to 1000 bytes, which start and end
// at different places within the 64-byte blocks. The later tests share one constant round and
// play, and work on copies when they need a variation.
TEST(Sha256, GivesTheStandardsDigestsAndTheSameInPiecesOfAnySize) {
    struct Case {
        std::string message;
        const char* digest;
    };
    // Padding adds one marker byte and an 8-byte length: 55 bytes fill a 64-byte block exactly, 56
    // spill into a second, and 64 are followed by a block of padding alone.
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        // The padding's edges: its length still fits the block, only just, or not.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sha256Hex(c.message), c.digest) << c.message.size() << " bytes";
        for (std::size_t piece : {1u, 7u, 64u, 1000u}) {
            Sha256 hash;
            // The last piece is cut short by substr, as 55 bytes by 7 end with a piece of 6. The
            // empty message adds nothing at all, so its digest is that of an untouched hash.
            for (std::size_t at = 0; at < c.message.size(); at += piece)
                hash.add(std::string_view(c.message).substr(at, piece));
            EXPECT_EQ(hash.hexDigest(), c.digest) << c.message.size() << " bytes by " << piece;
        }
    }
}

// A float holds 96.25 exactly, so the score's text does not depend on rounding.
const RoundRecord kRound{4, 2, 96.25f, true, 2500, 9000};
// The two states differ in every digit, so mixing them up would show, and the first one's leading
// zero shows that the text keeps all sixteen digits.
const RoundPlay kPlay{0x0123456789abcdefull, 0xfedcba9876543210ull, "FURDL"};

// The text is the fingerprint's definition: whoever computes it again needs it byte for byte.
TEST(RoundFingerprint, IsTheSha256OfItsTextPinnedHere) {
    EXPECT_EQ(roundFingerprintText(kRound, kPlay),
              "skordavane round fingerprint 1\n"
              "rules 1\n"
              "minigame 4 level 2\n"
              "random 0123456789abcdef\n"
              "controls FURDL\n"
              "random-after fedcba9876543210\n"
              "score 96.25\n");
    // This digest covers every byte of the text above, final newline included, so the two
    // expectations can only change together.
    EXPECT_EQ(roundFingerprint(kRound, kPlay),
              "f1325cac60512ea0d8894d5cfc7659c9f1b56b572bf750b64ddd6c36872c27c2");
    RoundRecord left = kRound;
    left.score.reset();
    left.newBest = false;
    // Without a score the last line reads "left" instead. Empty controls still keep their line,
    // with the space after the word, and a state of 2 is padded to sixteen digits.
    const std::string text = roundFingerprintText(left, {1, 2, ""});
    EXPECT_TRUE(text.ends_with("\ncontrols \nrandom-after 0000000000000002\nleft\n")) << text;
}

TEST(RoundFingerprint, ChangesWithWhatThePlayedFromDidAndCameToAndWithNothingElse) {
    struct Case {
        const char* what;
        RoundRecord round;
        RoundPlay play;
        // Whether the fingerprint must equal that of the unchanged round.
        bool same;
    };
    // Applies the change to a fresh copy, so no row of the table inherits another row's
    // alteration.
    auto round = [](auto change) {
        RoundRecord changed = kRound;
        change(changed);
        return changed;
    };
    auto play = [](auto change) {
        RoundPlay changed = kPlay;
        change(changed);
        return changed;
    };
    // The rows marked true alter only times and the best-score flag, which the text leaves out.
    // The others touch something it contains, down to a single bit: flipping bit 20 turns the end
    // state's last eight digits from 76543210 into 76443210. Swapping two controls keeps the same
    // letters and so tests their order.
    const std::vector<Case> cases = {
        {"its start and end times", round([](RoundRecord& r) { r.startMs += 1000, r.endMs += 7; }),
         kPlay, true},
        {"whether it beat the best it started from",
         round([](RoundRecord& r) { r.newBest = false; }), kPlay, true},
        {"another minigame", round([](RoundRecord& r) { r.minigame = 5; }), kPlay, false},
        {"another level", round([](RoundRecord& r) { r.level = 3; }), kPlay, false},
        {"another score", round([](RoundRecord& r) { r.score = 96.5f; }), kPlay, false},
        {"left instead of its score", round([](RoundRecord& r) { r.score.reset(); }), kPlay, false},
        {"another random state at its set-up", kRound,
         play([](RoundPlay& p) { p.randomAtSetUp ^= 1; }), false},
        {"other numbers drawn", kRound, play([](RoundPlay& p) { p.randomAtEnd ^= 1u << 20; }),
         false},
        {"one control more", kRound, play([](RoundPlay& p) { p.controls += "F"; }), false},
        {"two controls swapped", kRound, play([](RoundPlay& p) { p.controls = "UFRDL"; }), false},
        {"no controls", kRound, play([](RoundPlay& p) { p.controls.clear(); }), false},
    };
    const std::string original = roundFingerprint(kRound, kPlay);
    for (const Case& c : cases)
        EXPECT_EQ(roundFingerprint(c.round, c.play) == original, c.same) << c.what;
}

}  // namespace
}  // namespace sk
