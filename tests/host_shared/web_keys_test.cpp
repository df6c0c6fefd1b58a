/*
 * Checks how a key event in a web page is turned into input for the game, a command for the host,
 * or nothing. Each row of the table gives the event's key, code and modifiers, and the test passes
 * them to pageKeyFor and compares every field of the answer. Whether a key is for the game and
 * whether it is kept from the page are separate answers, and all four combinations occur in the
 * table.
 */
#include "platform/host/page/web_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

struct PageKeyCase {
    const char* name;  // the test's name
    const char* key;
    const char* code;
    bool ctrl, alt, meta;
    // When true, exactly one of command, named and text is filled in; when false, none is.
    bool forGame;
    HostCommand command;
    std::optional<NamedKey> named;
    const char* text;
    // Does not follow from forGame: F11 is for the game but not kept from the page, while PageDown
    // is kept though the game gets nothing.
    bool keptFromPage;
};

class PageKeys : public testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeys, MeanWhatTheyMeanOnAPc) {
    const PageKeyCase& c = GetParam();
    const PageKey key = pageKeyFor(c.key, c.code, c.ctrl, c.alt, c.meta);
    EXPECT_EQ(key.forGame, c.forGame);
    EXPECT_EQ(key.command, c.command);
    EXPECT_EQ(key.named, c.named);
    EXPECT_EQ(key.text, c.text);
    EXPECT_EQ(key.keptFromPage, c.keptFromPage);
}

constexpr auto kNone = HostCommand::None;
// The key decides, not its place on the keyboard: Numpad4 gives Left when the key is ArrowLeft and
// the text 4 when it is 4. Alt turns Enter into a command with no named key, so one press never
// means both, while Alt with a letter gives nothing. The last row's key is one character but two
// bytes in UTF-8, and yields no text.
const std::vector<PageKeyCase> kCases = {
    {"Letter", "k", "KeyK", false, false, false, true, kNone, {}, "k", true},
    {"ShiftedPlus", "+", "Equal", false, false, false, true, kNone, {}, "+", true},
    {"SpaceTypesItsCharacter", " ", "Space", false, false, false, true, kNone, {}, " ", true},
    {"Enter", "Enter", "Enter", false, false, false, true, kNone, NamedKey::Enter, "", true},
    {"KeypadEnter", "Enter", "NumpadEnter", false, false, false, true, kNone, NamedKey::Enter, "",
     true},
    {"Escape", "Escape", "Escape", false, false, false, true, kNone, NamedKey::Escape, "", true},
    {"Backspace", "Backspace", "Backspace", false, false, false, true, kNone, NamedKey::Backspace,
     "", true},
    {"Tab", "Tab", "Tab", false, false, false, true, kNone, NamedKey::Tab, "", true},
    {"ArrowUp", "ArrowUp", "ArrowUp", false, false, false, true, kNone, NamedKey::Up, "", true},
    {"KeypadArrowWithoutNumLock", "ArrowLeft", "Numpad4", false, false, false, true, kNone,
     NamedKey::Left, "", true},
    {"KeypadDigitWithNumLock", "4", "Numpad4", false, false, false, true, kNone, {}, "4", true},
    {"F11TogglesFullscreen",
     "F11",
     "F11",
     false,
     false,
     false,
     true,
     HostCommand::ToggleFullscreen,
     {},
     "",
     false},
    {"AltEnterTogglesFullscreen",
     "Enter",
     "Enter",
     false,
     true,
     false,
     true,
     HostCommand::ToggleFullscreen,
     {},
     "",
     false},
    {"F12TakesAScreenshot",
     "F12",
     "F12",
     false,
     false,
     false,
     true,
     HostCommand::Screenshot,
     {},
     "",
     false},
    {"F9TurnsTheVolumeDown",
     "F9",
     "F9",
     false,
     false,
     false,
     true,
     HostCommand::VolumeDown,
     {},
     "",
     false},
    {"F10TurnsTheVolumeUp",
     "F10",
     "F10",
     false,
     false,
     false,
     true,
     HostCommand::VolumeUp,
     {},
     "",
     false},
    {"PausePauses", "Pause", "Pause", false, false, false, true, HostCommand::Pause, {}, "", false},
    {"CtrlRStaysTheBrowsers", "r", "KeyR", true, false, false, false, kNone, {}, "", false},
    {"CmdCStaysTheBrowsers", "c", "KeyC", false, false, true, false, kNone, {}, "", false},
    {"AltLetterStaysTheBrowsers", "f", "KeyF", false, true, false, false, kNone, {}, "", false},
    {"F5StaysTheBrowsers", "F5", "F5", false, false, false, false, kNone, {}, "", false},
    {"ShiftAloneIsNoKey", "Shift", "ShiftLeft", false, false, false, false, kNone, {}, "", false},
    {"PageDownDoesNotScroll",
     "PageDown",
     "PageDown",
     false,
     false,
     false,
     false,
     kNone,
     {},
     "",
     true},
    {"EndDoesNotScroll", "End", "End", false, false, false, false, kNone, {}, "", true},
    {"NonAsciiCharacterIsNoKey",
     "\xc3\xa9",
     "KeyE",
     false,
     false,
     false,
     false,
     kNone,
     {},
     "",
     false},
};

// The row's name ends the test's name, as in WebKeys/PageKeys.MeanWhatTheyMeanOnAPc/Letter, so it
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(WebKeys, PageKeys, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sk
