/*
 * Feeds KeyInput with presses, releases and text at made-up times and checks the strings it queues
 * for the game. A named key is queued when pressed, while a key without a name waits for
 * textTyped() to bring its text. repeat() queues the held key again when it is due, and
 * takeTyped() hands over what has gathered. Time comes in as an argument, so nothing here has to
 * wait.
 */
#include "platform/host/shared/key_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// These numbers only tell one physical key from another; what a key types comes from the name or
// text given with it, so kKeyA can stand for Enter in one test and Left in another.
constexpr int kKeyA = 4;
constexpr int kKeyB = 5;
constexpr int kKeyUp = 82;

std::vector<std::string> take(KeyInput& input) {
    std::vector<std::string> keys;
    input.takeTyped(keys);
    return keys;
}

// Holds the input's clock at `from`, then polls every millisecond up to `to` with the queue
// empty, as the machine calls the window; returns the repeats.
std::vector<std::string> pollEveryMillisecond(KeyInput& input, WallTime from, WallTime to,
                                              bool queueEmpty = true) {
    // The repeats gather in the input until the take() below, while queueEmpty keeps the value the
    // caller gave. One call can therefore return many repeats.
    for (WallTime t = from; t <= to; t += 1ms) input.repeat(t, queueEmpty);
    return take(input);
}

struct NamedCase {
    NamedKey key;
    std::string expected;
};

TEST(KeyInput, NamedKeysReachTheQueueAsThePcDelivers) {
    const std::vector<NamedCase> cases = {
        {NamedKey::Enter, "\r"},  {NamedKey::Escape, "\x1b"}, {NamedKey::Backspace, "\b"},
        {NamedKey::Tab, "\t"},    {NamedKey::Up, "\0H"s},     {NamedKey::Down, "\0P"s},
        {NamedKey::Left, "\0K"s}, {NamedKey::Right, "\0M"s},
    };
    for (const auto& c : cases) {
        KeyInput input;
        input.pressed(kKeyA, c.key, 0ms);
        EXPECT_EQ(take(input), std::vector<std::string>{c.expected});
    }
    // Arrow keys begin with a zero byte, which would end a string built from a plain literal and
    // leave it empty. Both characters must survive.
    EXPECT_EQ(namedKeyString(NamedKey::Up).size(), 2u);
}

TEST(KeyInput, PrintableKeysTypeTheirTextAsTheLayoutMadeIt) {
    KeyInput input;
    input.pressed(kKeyA, std::nullopt, 0ms);
    EXPECT_TRUE(take(input).empty()) << "a text key waits for its text";
    input.textTyped("+");
    // A text of several characters becomes one key for each. The control characters 0x7f and 0x01
    // are dropped, while the space and the tilde, the ends of the printable range, are kept.
    input.textTyped("ab \x7f\x01~");
    input.textTyped("\xc3\xa9");  // é: not ASCII, not a key of the game
    EXPECT_EQ(take(input), (std::vector<std::string>{"+", "a", "b", " ", "~"}));
}

TEST(KeyInput, HeldKeyRepeatsAfterHalfASecondAboutThirtyTimesASecond) {
    KeyInput input;
    input.pressed(kKeyUp, NamedKey::Up, 1000ms);
    take(input);
    EXPECT_TRUE(pollEveryMillisecond(input, 1000ms, 1499ms).empty());
    // Repeats come 33 or 34 ms apart from 1500 ms on, so the 30th falls by 1500 + 29 x 34 = 2486
    // ms and the 31st not before 2500 ms.
    const auto repeats = pollEveryMillisecond(input, 1500ms, 2499ms);
    EXPECT_EQ(repeats.size(), 30u);
    for (const auto& key : repeats) EXPECT_EQ(key, "\0H"s);
}

TEST(KeyInput, HeldPrintableKeyRepeatsItsLastText) {
    KeyInput input;
    input.pressed(kKeyA, std::nullopt, 0ms);
    input.textTyped("+");
    take(input);
    // The first repeat comes at 500 ms and the second by 534 ms; a third would come after 540 ms.
    EXPECT_EQ(pollEveryMillisecond(input, 0ms, 540ms), (std::vector<std::string>{"+", "+"}));
}

TEST(KeyInput, RepeatsWaitForAnEmptyQueueAndNeverPileUp) {
    KeyInput input;
    input.pressed(kKeyA, NamedKey::Enter, 0ms);
    take(input);
    EXPECT_TRUE(pollEveryMillisecond(input, 0ms, 2000ms, false).empty());
    // Once the game has read its keys, one repeat comes, then the regular rate.
    EXPECT_EQ(pollEveryMillisecond(input, 2001ms, 2001ms).size(), 1u);
    // The next repeat is counted from the late one at 2001 ms, not from 500 ms when the first was
    // due; otherwise the missed repeats would follow in a burst.
    EXPECT_TRUE(pollEveryMillisecond(input, 2002ms, 2034ms).empty());
    EXPECT_EQ(pollEveryMillisecond(input, 2035ms, 2035ms).size(), 1u);
}

TEST(KeyInput, OnlyTheLastPressedKeyRepeatsAndOnlyWhileHeld) {
    KeyInput input;
    input.pressed(kKeyA, NamedKey::Left, 0ms);
    input.pressed(kKeyB, NamedKey::Right, 100ms);
    input.released(kKeyA);  // the earlier key: B goes on repeating
    take(input);
    // B was pressed at 100 ms, so its half second ends at 600 ms, the last poll, and gives exactly
    // one repeat.
    const auto repeats = pollEveryMillisecond(input, 100ms, 600ms);
    EXPECT_EQ(repeats, std::vector<std::string>{"\0M"s});
    input.released(kKeyB);
    EXPECT_TRUE(pollEveryMillisecond(input, 601ms, 2000ms).empty());
}

TEST(KeyInput, KeysWithoutTextRepeatNothing) {
    KeyInput input;
    input.pressed(kKeyA, std::nullopt, 0ms);  // F5, say: no text follows
    EXPECT_TRUE(pollEveryMillisecond(input, 0ms, 2000ms).empty());
}

TEST(KeyInput, KeysTheWindowKeepsReachNeitherTheGameNorTheRepeat) {
    KeyInput input;
    input.pressed(kKeyA, std::nullopt, 0ms);
    input.textTyped("x");
    input.pressedForWindow();  // e.g. the key that ends a pause
    input.textTyped("y");
    input.pressed(kKeyB, std::nullopt, 10ms);
    input.textTyped("z");
    // With B released, only A could still repeat, as it never got a release of its own. The later
    // presses must have ended its repeat.
    input.released(kKeyB);
    EXPECT_EQ(take(input), (std::vector<std::string>{"x", "z"}));
    EXPECT_TRUE(pollEveryMillisecond(input, 10ms, 2000ms).empty());
}

TEST(KeyInput, LosingTheKeyboardStopsTheRepeat) {
    KeyInput input;
    input.pressed(kKeyA, NamedKey::Down, 0ms);
    take(input);
    // No released() follows for the held key, so this call alone has to end its repeat.
    input.releaseAll();
    EXPECT_TRUE(pollEveryMillisecond(input, 0ms, 2000ms).empty());
}

}  // namespace
}  // namespace sk
